#pragma once
// A caption of the VHF/UHF windows that does something when clicked (opens a pick list,
// runs a calculation): underlined, with a pointing cursor.

#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace qaltin::oldreg {

class caption_label : public QLabel {
public:
    caption_label(const QString& text, QWidget* parent, std::function<void()> clicked)
        : QLabel(text, parent), clicked_(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { clicked_(); }

private:
    std::function<void()> clicked_;
};

}  // namespace qaltin::oldreg
