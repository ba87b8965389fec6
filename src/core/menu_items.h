// MenuItemList: the items of the pop-up menu, in the order they were added,
// reached through one cursor that is also the menu's result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/heap.h"

namespace tamrix {

class MenuItemList {
 public:
  MenuItemList(Heap& heap, bool& outOfMemory) : heap_(heap), outOfMemory_(outOfMemory) {}
  ~MenuItemList();
  MenuItemList(const MenuItemList&) = delete;
  MenuItemList& operator=(const MenuItemList&) = delete;

  // Appends an item (cut to 20 characters) after the cursor item and makes it
  // the cursor; with less than 33 bytes of free heap adds nothing and sets
  // OutOfMemory.
  void AddMenuItem(std::string_view text);
  void MenuFirst();
  void MenuPrevious();
  void MenuNext();
  void FreeMenuItems();

  bool Empty() const { return items_.empty(); }
  bool HasCursor() const { return cursor_ >= 0; }
  int Cursor() const { return cursor_; }  // 0-based index of the cursor item, -1: none
  void SetCursor(int index) { cursor_ = index; }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Text(int index) const { return items_[static_cast<std::size_t>(index)]; }
  // The text of the cursor item, empty when there is none.
  std::string CursorText() const;

 private:
  Heap& heap_;
  bool& outOfMemory_;
  std::vector<std::string> items_;
  int cursor_ = -1;
};

}  // namespace tamrix
