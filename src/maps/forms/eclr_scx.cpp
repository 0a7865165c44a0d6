/*
 * Builds the legend dialog from the descriptions eclr_labels() returns, one QLabel for each in a
 * column, and runs it modally. The labels are filled once, in the constructor, so a later change
 * of the table does not reach an open window.
 */
#include "maps/forms/eclr_scx.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qaltin::maps {

form_eclr_view::form_eclr_view(QWidget* parent, const QList<eclr_set_row>* eclr_set) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_eclr_view"));
    setWindowTitle(QStringLiteral("E->Szín"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    setMinimumWidth(80);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(2);
    QFont fixed = font();
    fixed.setFamily(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    int i = 0;
    for (const eclr_label& l : eclr_labels(eclr_set)) {
        auto* label = new QLabel(l.text, this);
        label->setObjectName(QStringLiteral("lb%1").arg(++i));
        label->setFont(fixed);
        label->setWordWrap(false);
        if (l.background) {
            // A plain QLabel lets its parent show through; without auto-fill the level colour set
            // as QPalette::Window would not be painted.
            label->setAutoFillBackground(true);
            QPalette pal = label->palette();
            pal.setColor(QPalette::Window, *l.background);
            // The bound stays readable on a dark level colour.
            pal.setColor(QPalette::WindowText, qGray(l.background->rgb()) < 110 ? Qt::white : Qt::black);
            label->setPalette(pal);
        }
        // A hidden label takes no room in the layout, so the levels that are on close up.
        label->setVisible(l.visible);
        box->addWidget(label);
    }
    box->addStretch();
    adjustSize();
}

void eclr_scx(QWidget* parent, const QList<eclr_set_row>* eclr_set)
{
    form_eclr_view window(parent, eclr_set);
    window.exec();
}

}  // namespace qaltin::maps
