// The store of ports, events and interrupt marks. Each list is reached
// through its one cursor, and every operation leaves the cursor where the
// program's callers expect it.
//
// Events are kept compactly in time order (a few bytes each; remarks and
// port names are shared, not stored per event), so that the store holds
// tens of millions of events and finds the first event not earlier than a
// given time in O(log N). An event is designated by its position in the
// list, 0 being the first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"
#include "platform/heap.h"

namespace tamrix {

class PreparedIds;
struct PreparedBlock;

struct PortRecord {
  std::string Name;      // at most 4, "03" is port 3 of the controller
  std::string UserName;  // at most 6
  std::uint8_t Value = 255;
  std::int32_t LastChange = 0;
  std::uint8_t HighBit = 7;
  std::uint8_t Mask = 255;
  std::array<std::string, 8> PinNames;  // at most 4 each
};

// Position of an event in the event list; NoEvent for none.
using EventPos = std::int64_t;
inline constexpr EventPos NoEvent = -1;

// The fields of one event: a copy of an event in the list, or one that
// SpliceEvents puts into it.
struct EventView {
  std::int32_t Time = 0;
  std::string_view Port;
  std::uint8_t Value = 0;
  std::string_view Remark;
};

// One event or interrupt mark of a bulk append (Store::AppendEvents).
struct AppendedEvent {
  static constexpr std::uint8_t WholePort = 0xFF;
  static constexpr std::uint8_t MarkOnly = 0xFF;

  std::int32_t time = 0;
  std::uint32_t remark = 0;       // offset of the remark in the batch's text
  std::uint8_t remarkLength = 0;  // 0: none (the event gets NoRemarkMark)
  std::uint8_t port = 0;          // index into the batch's port names; MarkOnly: a mark
  std::uint8_t value = 0;         // the port value, or the pin's new state (0, 1, other)
  std::uint8_t bit = WholePort;   // the pin, or WholePort
};
static_assert(sizeof(AppendedEvent) == 12);

// The events of one port that SpliceEvents removes: those from First to Last.
struct SpliceRange {
  std::string_view Port;
  std::int32_t First = 0;
  std::int32_t Last = -1;  // inclusive; a range with Last < First is empty
};

// The fields of an event that a walk in order reads (EventReader::Fields).
struct EventFields {
  std::int32_t time = 0;
  std::uint16_t port = 0;
  std::uint8_t value = 0;
};

class Store {
 public:
  // outOfMemory is the program's OutOfMemory flag, set on every refusal.
  Store(Heap& heap, bool& outOfMemory);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // ---- ports (cursor CurrentPort) ----
  PortRecord* CurrentPort();  // nullptr: none
  const PortRecord* CurrentPort() const;
  PortRecord* PortAfterCurrent();  // the Next of CurrentPort, or nullptr
  int PortCount() const;
  int CurrentPortIndex() const;   // -1: none
  PortRecord& PortAt(int index);  // 0 = first port, in list order
  const PortRecord& PortAt(int index) const;
  void NextPort();
  void PrevPort();
  void FirstPort();
  void LastPort();
  void FindPort(std::string_view name);
  // Moves the current port to place `index` (0 .. PortCount() - 1) of the
  // list; the other ports keep their order and the cursor stays on it.
  void MoveCurrentPort(int index);
  void AddPort(std::string_view name);
  void DeletePort();
  void FreePorts();

  // ---- events (cursor CurrentEvent) ----
  std::int64_t EventCount() const;
  EventPos CurrentEvent() const;  // NoEvent: none
  void SetCurrentEvent(EventPos pos);
  EventView Event(EventPos pos) const;
  std::int32_t EventTime(EventPos pos) const;
  std::uint8_t EventValue(EventPos pos) const;
  std::string_view EventPort(EventPos pos) const;
  std::string_view EventRemark(EventPos pos) const;
  void SetEventValue(EventPos pos, std::uint8_t value);
  void SetEventRemark(EventPos pos, std::string_view remark);
  void NextEvent();
  void PrevEvent();
  void FirstEvent();
  void LastEvent();
  // Creates one event and links it between prev and next (prev is the event
  // before the insertion place, NoEvent for the front; next must be the event
  // after prev). Applies the value to CurrentPort's running Value first.
  // Returns the new event, or NoEvent when the memory guard refuses it.
  // Does not move the cursor (it keeps designating the same event).
  EventPos NewEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                    std::string_view remark, bool bitMode, int bitNumber, EventPos prev,
                    EventPos next);
  MessageCode InsertEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                          std::string_view remark);
  void DeleteEvent();
  // Deletes every event of the port, as DeleteEvent over each of them would;
  // the cursor goes to the first event (none when no event is left).
  void DeleteEventsOf(std::string_view port);
  // Deletes every event later than time, as DeleteEvent from the last event
  // backwards would; the cursor goes to the last event left.
  void DeleteEventsAfter(std::int32_t time);
  void FreeEvents();
  // Writes changes back in one step. Removes the events of each range's
  // port with a time from First to Last that are not initial events (time 0
  // or remark "INIT"), and puts in `events` (in time order) as InsertEvent
  // one by one would: each after every event left with the same or an
  // earlier time. The cursor goes to the last of them; without new events it
  // stays (on the last event when it would be past the end). Nothing
  // changes (OutOfMemory is set, false returned) when the memory guard
  // would refuse any of the new events once the removed ones are freed.
  // Costs in proportion to the time the ranges and events span, not to the
  // list.
  bool SpliceEvents(std::span<const SpliceRange> ranges, std::span<const EventView> events);
  // Makes room for `count` events in all, so that a long load appends
  // without moving the list again and again. Changes nothing else; room
  // the machine cannot give is simply not made.
  void ReserveEvents(std::int64_t count);
  // The heap's largest free block: the most a new record could take.
  std::uint64_t LargestFreeBlock() const;
  // Removes the redundant events. Looks only where the list changed since
  // the last compaction, with the result of CompactAllEvents.
  void CompactEvents();
  // The same as one pass over the whole list (the reference of
  // CompactEvents, and the quicker after a load).
  void CompactAllEvents();
  // The threads CompactAllEvents may use: 1 for the walk on one thread, more
  // for that many at most (up to 16); 0 (the default) chooses by the size of
  // the list and the cores this process may use.
  void SetCompactThreads(int threads);

  // The first event whose Time is not earlier than time (EventCount() when
  // there is none). O(log N); does not move the cursor.
  EventPos SeekTime(std::int32_t time) const;
  // The value of the last event of `port` among the events before position
  // pos, or nothing when there is none. Fast (does not walk from the start).
  std::optional<std::uint8_t> ValueBefore(EventPos pos, std::string_view port) const;
  // The first event at or after `from` (the last event before or at `from`
  // when backward) whose port is one of the two names; NoEvent if none.
  EventPos FindPortEvent(EventPos from, bool forward, std::string_view portA,
                         std::string_view portB) const;
  // The first event of `port` at or after position `from` whose value v
  // fits the masks: (v AND zeroMask) = 0 and (v OR fillMask) = 255; an exact
  // value w is zeroMask = fillMask = NOT w. NoEvent when there is none. Reads
  // only the port's own events, so its cost grows with them, not with the list.
  EventPos FindPortValue(EventPos from, std::string_view port, std::uint8_t zeroMask,
                         std::uint8_t fillMask) const;
  // The same backwards: the last such event of `port` before position
  // `before`; its cost grows with the port's events between the two.
  EventPos FindLastPortValue(EventPos before, std::string_view port, std::uint8_t zeroMask,
                             std::uint8_t fillMask) const;
  // The last event of `port` among the events before position pos, or
  // NoEvent. O(log N).
  EventPos LastPortEventBefore(EventPos pos, std::string_view port) const;
  // Many queries at once, faster than one by one on long lists (the
  // searches overlap). The inputs must be in ascending order.
  // positions[k] := SeekTime(times[k]).
  void SeekTimes(std::span<const std::int32_t> times, std::span<EventPos> positions) const;
  // events[k] := LastPortEventBefore(positions[k], port).
  void LastPortEventsBefore(std::span<const EventPos> positions, std::string_view port,
                            std::span<EventPos> events) const;

  // ---- bulk append, for a file being read ----
  // Appends the records in order, with the same result as making the port
  // current (AddPort), NewEvent after the last event and moving the cursor
  // to it (or AddMark) one record after the other, but only when all of
  // them are certain to go in: every port exists, the event and mark cursors
  // are on the last records (or none), OutOfMemory is clear and the memory
  // guard lets in every record. Otherwise nothing changes and the result is
  // false, so that the caller goes one by one and meets the refusal where
  // it happens. `remarks` holds the remark texts (at most 16 characters).
  // When the machine's memory runs out, the records before the one that
  // found none are in, as if the batch had ended there, and std::bad_alloc
  // is thrown.
  bool AppendEvents(std::span<const AppendedEvent> records, const char* remarks,
                    std::span<const std::string_view> portNames);
  // A block made ready by another thread (store_prepared.h): whether
  // AppendPrepared would take it now, which is exactly when AppendEvents
  // would take its records.
  bool CanAppendPrepared(const PreparedBlock& block,
                         std::span<const std::string_view> portNames) const;
  // Appends it as a block of its own (its events are taken), with the
  // result of AppendEvents of its records; only after CanAppendPrepared.
  // `remarks` holds the texts its remark patches point into. When the
  // machine's memory runs out it throws std::bad_alloc with nothing changed.
  void AppendPrepared(PreparedBlock& block, const char* remarks,
                      std::span<const std::string_view> portNames);
  // Tells the threads that prepare blocks the ids given out so far, for
  // the port names by number up to maxNumber.
  void ShareIds(PreparedIds& ids, std::span<const std::string_view> portNames, int maxNumber) const;

  // ---- interrupt marks (the interrupt cursor) ----
  std::int64_t MarkCount() const;
  std::int64_t CurrentMark() const;  // -1: none
  void SetCurrentMark(std::int64_t index);
  std::int32_t MarkTime(std::int64_t index) const;
  // All of them in order, as MarkTime gives them.
  std::span<const std::int32_t> MarkTimes() const;
  void NextMark();
  void PrevMark();
  void FirstMark();
  void AddMark(std::int32_t time);
  void FreeMarks();
  // Events, ports and marks: an empty store, as before a read.
  void FreeAll();
  // The first mark whose time is not earlier than time (MarkCount() if none).
  std::int64_t SeekMark(std::int32_t time) const;

  // The port, event and interrupt cursors to none (start-up); the lists
  // stay as they are.
  void ResetCursors();

  // Bytes of process memory the store holds (for measurements).
  std::size_t MemoryBytes() const;

  // How the event list lies in blocks (for tests and measurements): each
  // block's first position, its number of events, and whether the next
  // CompactEvents looks at it.
  struct BlockShape {
    EventPos start = 0;
    std::int64_t events = 0;
    bool marked = false;
  };
  std::vector<BlockShape> BlockShapes() const;

 private:
  struct Impl;

  // CompactAllEvents in one walk over the list: the reference.
  void CompactAllPlain();
  // The same on ranges of blocks, at most `threads` at once. False, with
  // nothing changed, where it cannot give the walk's result cheaply (an
  // event of a port without record, nothing but the leading run, too few
  // blocks): then the walk is to run.
  bool CompactAllInRanges(int threads);
  // AppendPrepared once the room in the lists and the heap is taken.
  void AppendPreparedInto(PreparedBlock& block, const char* remarks,
                          std::span<const std::string_view> portNames,
                          const std::array<int, 256>& portIndex);

 public:
  // Reads events with a place of its own in the list, so that threads that
  // read the same unchanging store at once do not share one: the store's
  // own reads keep a single last place, for one thread.
  class EventReader {
   public:
    explicit EventReader(const Store& store) : impl_(store.impl_.get()) {}
    EventView Event(EventPos pos);         // as Store::Event
    std::int32_t EventTime(EventPos pos);  // as Store::EventTime
    // Whether the events from `from` - 1 (when there is one) to `to` are
    // in time order; walks the blocks straight.
    bool InTimeOrder(EventPos from, EventPos to);
    // The value of the last event before `pos` of the port of the event at
    // `pos`, or nothing when there is none. Walks back over the events, and
    // over the blocks whose index or mask tells that the port is not in
    // them; builds no index, so that threads may ask at once.
    std::optional<std::uint8_t> PortValueBefore(EventPos pos);
    // The time, port and value of the events from `from` on, as many as
    // `out` holds and there are, walking the blocks straight; the port is
    // its number in the store's table of names (PortName). Returns how
    // many were copied.
    std::size_t Fields(EventPos from, std::span<EventFields> out);
    std::string_view PortName(std::uint16_t port) const;

   private:
    const Impl* impl_;
    std::size_t block_ = 0;
  };

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamrix
