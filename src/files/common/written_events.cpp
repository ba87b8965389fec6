/*
 * Filters NoRemarkChar out of a remark; the view returned lives only as long as remark's
 * characters or room.
 */
#include "files/common/written_events.h"

namespace tamrix {

std::string_view RemarkText(std::string_view remark, std::string& room) {
  if (remark.find(NoRemarkChar) == std::string_view::npos) return remark;
  room.resize(remark.size());
  room.resize(static_cast<std::size_t>(PutRemarkText(room.data(), remark) - room.data()));
  return room;
}

}  // namespace tamrix
