#include "ui/LinkListBox.h"

#include <limits>

#include "ui/QtText.h"

namespace fotomanta {
namespace {

constexpr int kItemHeight = 13;

}  // namespace

LinkListBox::LinkListBox(QWidget* parent) : QListWidget(parent) {
    setSortingEnabled(false);
    setUniformItemSizes(true);
}

void LinkListBox::Clear() {
    clear();
}

std::int32_t LinkListBox::Count() const {
    return static_cast<std::int32_t>(count());
}

std::u16string LinkListBox::At(std::int32_t index) const {
    const QListWidgetItem* line = item(index);
    return line != nullptr ? ToU16String(line->text()) : std::u16string();
}

bool LinkListBox::Insert(std::u16string_view line) {
    // A list widget counts its rows in an int; a line past that cannot be stored.
    if (count() == std::numeric_limits<int>::max())
        return false;
    auto* entry = new QListWidgetItem(ToQString(line));
    entry->setSizeHint(QSize(0, kItemHeight));
    addItem(entry);
    return true;
}

}  // namespace fotomanta
