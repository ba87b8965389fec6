/*
 * Keeps the menu's items in a vector with one cursor, and books a fixed MenuItemSize on the heap
 * for each item until the list is freed.
 */
#include "core/menu_items.h"

#include "core/global_state.h"
#include "core/tables.h"

namespace tamrix {

MenuItemList::~MenuItemList() { FreeMenuItems(); }

void MenuItemList::AddMenuItem(std::string_view text) {
  if (heap_.LargestFreeBlock() < MenuItemSize || !heap_.Allocate(MenuItemSize)) {
    outOfMemory_ = true;
    return;
  }
  std::string item(text.substr(0, MenuItemLength));
  // Without a cursor, -1 + 1 puts the item at the front.
  const auto at = static_cast<std::size_t>(cursor_ + 1);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  cursor_ = static_cast<int>(at);
}

void MenuItemList::MenuFirst() {
  if (!items_.empty()) cursor_ = 0;
}

void MenuItemList::MenuPrevious() {
  if (cursor_ > 0) --cursor_;
}

void MenuItemList::MenuNext() {
  if (cursor_ >= 0 && cursor_ + 1 < Count()) ++cursor_;
}

void MenuItemList::FreeMenuItems() {
  // Must precede the clear, because the number of items gives the amount to release.
  heap_.Release(MenuItemSize * items_.size());
  items_.clear();
  cursor_ = -1;
}

std::string MenuItemList::CursorText() const {
  return cursor_ >= 0 ? items_[static_cast<std::size_t>(cursor_)] : std::string();
}

}  // namespace tamrix
