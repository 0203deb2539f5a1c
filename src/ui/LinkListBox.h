#pragma once

#include <QListWidget>

#include "extract/ImageLinkList.h"

namespace fotomanta {

// A list box that is the run's image link list: one line per picture address, in the order
// appended, never sorted.
class LinkListBox : public QListWidget, public ImageLinkList {
    Q_OBJECT

public:
    explicit LinkListBox(QWidget* parent);

    void Clear() override;
    std::int32_t Count() const override;
    std::u16string At(std::int32_t index) const override;

protected:
    bool Insert(std::u16string_view line) override;
};

}  // namespace fotomanta
