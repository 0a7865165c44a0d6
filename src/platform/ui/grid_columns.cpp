#include "platform/ui/grid_columns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace qaltin::ui {

namespace {

constexpr int rows_measured = 1000;

// The width a value needs in its cell: the text, a tick box, the cell's margins.
int value_width(const QTableView* view, const QModelIndex& index)
{
    const QFontMetrics fm(view->font());
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    int w = 0;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        int widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, fm.horizontalAdvance(line));
        w = widest + margin;
    }
    if (index.data(Qt::CheckStateRole).isValid())
        w += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + margin;
    return w;
}

class fit_on_show : public QObject {
public:
    explicit fit_on_show(QTableView* view) : QObject(view), view_(view), viewport_(view->viewport())
    {
        viewport_->installEventFilter(this);
        if (QAbstractItemModel* model = view->model())
            connect(model, &QAbstractItemModel::modelReset, this, [this] {
                if (fitted_ && !by_hand_)
                    fit_columns(view_);
            });
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
            if (!fitting_)
                by_hand_ = fitted_;
        });
    }

    // The viewport is known from the start: while the view is being destroyed its children
    // still send events, and the view is no longer a scroll area to ask.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !fitted_ && watched == viewport_ && view_->isVisible()) {
            fitted_ = true;
            fitting_ = true;
            fit_columns(view_);
            fitting_ = false;
        }
        return false;
    }

private:
    QTableView* view_;
    QObject* const viewport_;
    bool fitted_ = false;
    bool fitting_ = false;
    bool by_hand_ = false;
};

}  // namespace

void fit_columns(QTableView* view, int room)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    QHeaderView* header = view->horizontalHeader();
    // A caption wider than its column shows its start: it begins at the left edge (a centred
    // one would lose both ends), and is measured as it is drawn when its row is current (bold).
    header->setTextElideMode(Qt::ElideRight);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (room <= 0)
        room = view->viewport()->width();
    QFont head_font = header->font();
    head_font.setBold(true);
    const QFontMetrics head_fm(head_font);
    const int head_margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
                            + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 4;
    const int narrow = QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("MMMM")) + 8;
    const int cap = std::max(narrow, room * 2 / 5);
    const int rows = std::min(model->rowCount(), rows_measured);
    struct column {
        int index;
        int width;
        int content;
    };
    std::vector<column> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        int content = 0;
        for (int r = 0; r < rows; ++r)
            content = std::max(content, value_width(view, model->index(r, c)));
        columns.push_back({c, 0, content});
    }
    // A list without data (no rows, or only the blank row an empty list shows) has its
    // captions to show whole.
    const bool has_data = std::any_of(columns.begin(), columns.end(), [](const column& c) { return c.content > 0; });
    for (column& col : columns) {
        const int caption = head_fm.horizontalAdvance(model->headerData(col.index, Qt::Horizontal).toString()) + head_margin;
        // An empty column beside others with data keeps to the start of its caption; one with
        // data shows it whole.
        const bool empty = col.content == 0 && has_data;
        const int width = empty ? std::min(caption, narrow) : std::min(std::max(col.content, caption), cap);
        col.width = std::max(width, header->minimumSectionSize());
    }
    if (columns.empty())
        return;
    int used = 0;
    for (const column& c : columns)
        used += c.width;
    // The room left goes to the column with the widest values.
    auto widest = std::max_element(columns.begin(), columns.end(), [](const column& a, const column& b) { return a.content < b.content; });
    if (used < room && widest->content > 0)
        widest->width += room - used;
    header->setStretchLastSection(false);
    for (const column& c : columns)
        view->setColumnWidth(c.index, c.width);
}

void fit_columns_when_shown(QTableView* view)
{
    new fit_on_show(view);
}

}  // namespace qaltin::ui
