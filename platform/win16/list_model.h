// The items of a list box (and of a combo box's list) and their selection, as LB_ messages see
// them: sorted or in the order given, one selected item or any number, the caret item, the item
// at the top. Indices are Windows' 16-bit ones; LB_ERR (-1) where Windows answers it. Pure, so
// that it is tested without a session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace w16 {

class ListModel {
  public:
    static constexpr int kErr = -1;

    ListModel(bool sorted = false, bool multiple = false) : sorted_(sorted), multiple_(multiple) {}
    bool multiple() const { return multiple_; }

    // LB_ADDSTRING: in its sorted place (case-insensitively, after equal ones), else at the end.
    int add(const std::string &text);
    // LB_INSERTSTRING: at index, or at the end for -1; never sorted.
    int insert(int index, const std::string &text);
    // LB_DELETESTRING: the count left, or kErr.
    int remove(int index);
    void clear();

    int count() const { return static_cast<int>(items_.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const std::string &text(int index) const { return items_[static_cast<size_t>(index)].text; }
    int32_t data(int index) const { return valid(index) ? items_[static_cast<size_t>(index)].data : kErr; }
    bool setData(int index, int32_t v);

    // LB_FINDSTRING: the first item after `after` (-1: from the start) that begins with prefix,
    // case-insensitively, going round to the start; kErr for none.
    int find(int after, const std::string &prefix) const;

    // A single-selection list's selected item (LB_GETCURSEL), kErr for none; of a multiple one,
    // the caret item.
    int current() const;
    // LB_SETCURSEL: selects index alone, or none for -1 (which answers kErr, as Windows does).
    int setCurrent(int index);
    bool selected(int index) const { return valid(index) && items_[static_cast<size_t>(index)].selected; }
    // LB_SETSEL and LB_SELITEMRANGE, of a multiple-selection list; index -1: every item.
    int setSelected(int index, bool on);
    int selectRange(int first, int last, bool on);
    std::vector<int> selection() const;
    int caret() const { return caret_; }
    void setCaret(int index) { if (valid(index)) caret_ = index; }

    int top() const { return top_; }
    int setTop(int index);
    // Moves top so that index is among the `page` items shown.
    void show(int index, int page);

  private:
    struct Item {
        std::string text;
        int32_t data = 0;
        bool selected = false;
    };
    void placed(int index);  // keeps caret and top in step with an item put at index

    bool sorted_, multiple_;
    std::vector<Item> items_;
    int caret_ = 0, top_ = 0;
};

}  // namespace w16
