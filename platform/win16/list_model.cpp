/*
 * Keeps a list's items in one vector, each with its own selected flag, beside two indices, the
 * caret and the top, that must follow their items when others come or go. Insertions end in placed
 * and remove does its own shifting, so code that changes the vector must keep that step. The
 * selection calls split by kind of list: setCurrent works on single-selection lists, setSelected
 * and selectRange on multiple ones, and the wrong kind gets kErr.
 */
#include "list_model.h"

#include <algorithm>
#include <cctype>

#include "text_helpers.h"

namespace w16 {

namespace {
using common::compareIgnoreCase;

bool startsWithNoCase(const std::string &s, const std::string &prefix) {
    return s.size() >= prefix.size() && compareIgnoreCase(s.substr(0, prefix.size()), prefix) == 0;
}
}  // namespace

void ListModel::placed(int index) {
    // Runs after the insertion, so a count of 1 means the list was empty and both stay 0. With the
    // caret at 2, an item put at 2 moves it to 3, on the same item as before.
    if (count() > 1 && index <= caret_) ++caret_;
    // Strictly less, unlike the caret: an item put exactly at the top comes into view.
    if (count() > 1 && index < top_) ++top_;
}

int ListModel::add(const std::string &text) {
    if (!sorted_) return insert(-1, text);
    // The search relies on the items already being in this same order.
    auto at = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string &t, const Item &i) {
        return compareIgnoreCase(t, i.text) < 0;
    });
    int index = static_cast<int>(at - items_.begin());
    items_.insert(at, Item{text});
    placed(index);
    return index;
}

int ListModel::insert(int index, const std::string &text) {
    if (index == -1) index = count();
    if (index < 0 || index > count()) return kErr;
    items_.insert(items_.begin() + index, Item{text});
    placed(index);
    return index;
}

int ListModel::remove(int index) {
    if (!valid(index)) return kErr;
    items_.erase(items_.begin() + index);
    if (index < caret_) --caret_;
    if (index < top_) --top_;
    // Removing the last item while the caret is on it leaves the caret one too far; an emptied
    // list brings it back to 0.
    caret_ = std::clamp(caret_, 0, std::max(0, count() - 1));
    top_ = std::clamp(top_, 0, std::max(0, count() - 1));
    return count();
}

void ListModel::clear() {
    items_.clear();
    caret_ = top_ = 0;
}

bool ListModel::setData(int index, int32_t v) {
    if (!valid(index)) return false;
    items_[static_cast<size_t>(index)].data = v;
    return true;
}

int ListModel::find(int after, const std::string &prefix) const {
    int n = count();
    if (n == 0) return kErr;
    int from = after < -1 || after >= n ? -1 : after;
    for (int k = 1; k <= n; ++k) {
        // With n = 3 and from = 2 this visits 0, 1, 2: the starting item is tried last, so it is
        // found when it alone matches.
        int i = (from + k) % n;
        if (startsWithNoCase(text(i), prefix)) return i;
    }
    return kErr;
}

int ListModel::current() const {
    if (multiple_) return count() ? caret_ : kErr;
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<size_t>(i)].selected) return i;
    return kErr;
}

int ListModel::setCurrent(int index) {
    if (multiple_) return kErr;
    // Cleared before the index is checked, which is how -1 takes the selection away.
    for (auto &i : items_) i.selected = false;
    if (!valid(index)) return kErr;
    items_[static_cast<size_t>(index)].selected = true;
    caret_ = index;
    return index;
}

int ListModel::setSelected(int index, bool on) {
    if (!multiple_) return kErr;
    if (index == -1) {
        for (auto &i : items_) i.selected = on;
        return 0;
    }
    if (!valid(index)) return kErr;
    items_[static_cast<size_t>(index)].selected = on;
    return 0;
}

int ListModel::selectRange(int first, int last, bool on) {
    if (!multiple_) return kErr;
    if (first > last) std::swap(first, last);
    if (!valid(first)) return kErr;
    // A last index past the end is cut off, while a bad first one is refused above.
    for (int i = first; i <= last && i < count(); ++i) items_[static_cast<size_t>(i)].selected = on;
    return 0;
}

std::vector<int> ListModel::selection() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<size_t>(i)].selected) out.push_back(i);
    return out;
}

int ListModel::setTop(int index) {
    if (!valid(index)) return kErr;
    top_ = index;
    return 0;
}

void ListModel::show(int index, int page) {
    if (!valid(index)) return;
    page = std::max(1, page);
    if (index < top_) top_ = index;
    // With top 0 and a page of 5, index 7 gives top 3, so that items 3 to 7 show.
    if (index >= top_ + page) top_ = index - page + 1;
}

}  // namespace w16
