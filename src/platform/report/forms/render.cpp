#include "platform/report/forms/render.h"

#include <QDate>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace qaltin::report {

namespace {

const QMarginsF page_margins_mm(15, 12, 15, 12);
bool refuse_unfit = false;

QString value_text(const data_row& row, const QString& field)
{
    return row.value(field).toString();
}

// Glyphs stay one per letter: a ligature ("ff", "fi") would keep a word from being found
// or copied in the printed file.
QFont plain_font(const QString& family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QFont body_font()
{
    return plain_font(QStringLiteral("DejaVu Sans"), 8.5);
}

QFont bold_font()
{
    return plain_font(QStringLiteral("DejaVu Sans"), 8.5, true);
}

QPageLayout a4(QPageLayout::Orientation o)
{
    return QPageLayout(QPageSize(QPageSize::A4), o, page_margins_mm, QPageLayout::Millimeter);
}

// The width of the widest line of the text.
double natural_width(const QString& text, const QFont& font, const QPaintDevice& dev)
{
    const QFontMetricsF fm(font, &dev);
    double w = 0;
    for (const QString& line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// The width below which the text cannot wrap any further: its widest word. Texts wrap at
// blanks only, so that a code such as "OK-12/2026" stays on one line.
double narrowest_width(const QString& text, const QFont& font, const QPaintDevice& dev)
{
    const QFontMetricsF fm(font, &dev);
    double w = 0;
    for (const QString& line : text.split(u'\n'))
        for (const QString& word : line.split(u' '))
            w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

// The lines of the text in the width, broken at blanks (and at its own line ends).
QStringList wrap_text(const QString& text, const QFontMetricsF& fm, double width)
{
    QStringList out;
    for (const QString& para : text.split(u'\n')) {
        const QStringList words = para.split(u' ');
        QString line = words.first();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString longer = line + u' ' + words[i];
            if (fm.horizontalAdvance(longer) <= width) {
                line = longer;
            } else {
                out.append(line);
                line = words[i];
            }
        }
        out.append(line);
    }
    return out;
}

double wrapped_height(const QString& text, const QFontMetricsF& fm, double width)
{
    return text.isEmpty() ? fm.lineSpacing() : double(wrap_text(text, fm, width).size()) * fm.lineSpacing();
}

// How a table band is laid out on its sheet: the column widths (each with its padding) and
// the fonts, smaller when even the narrowest columns do not fit across the page.
struct table_plan {
    QList<double> widths;
    QFont body, bold;
};

struct sheet_plan {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QHash<int, table_plan> tables;  // by band index
};

class planner {
public:
    planner(const QPaintDevice& dev, double mm, const QFont& body, const QFont& bold)
        : dev_(dev), mm_(mm), body_(body), bold_(bold)
    {
        // The painter's own page width, to the pixel.
        for (auto o : {QPageLayout::Portrait, QPageLayout::Landscape})
            width_[o] = a4(o).paintRectPixels(dev.logicalDpiX()).width();
    }

    double pad() const { return 0.8 * mm_; }

    sheet_plan plan(const sheet& s) const
    {
        sheet_plan out;
        for (qsizetype i = 0; i < s.lay.bands.size(); ++i) {
            const band& b = s.lay.bands[i];
            if (b.style != band_style::table_row || b.columns.isEmpty())
                continue;
            auto [o, tp] = plan_table(b, s.rows);
            if (o == QPageLayout::Landscape)
                out.orientation = o;
            out.tables.insert(int(i), tp);
        }
        // A table planned upright on a sheet that turns gets the wider page.
        if (out.orientation == QPageLayout::Landscape)
            for (auto it = out.tables.begin(); it != out.tables.end(); ++it)
                it.value() = widths_for(s.lay.bands[it.key()], s.rows, QPageLayout::Landscape, it.value().body,
                                        it.value().bold);
        return out;
    }

private:
    // Three widths per column, each with its padding: the narrowest without breaking a
    // word; every value on one line (the head may wrap); head and values on one line.
    struct needs {
        QList<double> level[3];
        double total(int l) const { return std::accumulate(level[l].begin(), level[l].end(), 0.0); }
    };

    needs measure(const band& b, const QList<data_row>& rows, const QFont& body, const QFont& bold) const
    {
        needs n;
        for (const column& c : b.columns) {
            const double head_lo = narrowest_width(c.caption, bold, dev_);
            double lo = head_lo, values = 0;
            for (const data_row& r : rows) {
                const QString t = value_text(r, c.field);
                values = std::max(values, natural_width(t, body, dev_));
                // Numbers are never broken.
                lo = std::max(lo, c.right ? natural_width(t, body, dev_) : narrowest_width(t, body, dev_));
            }
            const double fit = std::max(lo, values);
            n.level[0].append(lo + 2 * pad());
            n.level[1].append(fit + 2 * pad());
            n.level[2].append(std::max(fit, natural_width(c.caption, bold, dev_)) + 2 * pad());
        }
        return n;
    }

    // Every column at least its narrowest; the room left goes first to the columns whose
    // values would wrap, then to the heads that would, then by the layout's shares.
    table_plan distribute(const band& b, const needs& n, double width, const QFont& body, const QFont& bold) const
    {
        table_plan tp{n.level[0], body, bold};
        double room = width - n.total(0);
        for (int l = 1; l < 3 && room > 0; ++l) {
            const double want = n.total(l) - n.total(l - 1);
            if (want <= 0)
                continue;
            const double give = std::min(room, want);
            for (qsizetype i = 0; i < tp.widths.size(); ++i)
                tp.widths[i] += (n.level[l][i] - n.level[l - 1][i]) * give / want;
            room -= give;
        }
        double shares = 0;
        for (const column& c : b.columns)
            shares += std::max(0.0, c.width);
        for (qsizetype i = 0; i < tp.widths.size() && room > 0 && shares > 0; ++i)
            tp.widths[i] += room * std::max(0.0, b.columns[i].width) / shares;
        return tp;
    }

    table_plan widths_for(const band& b, const QList<data_row>& rows, QPageLayout::Orientation o, const QFont& body,
                          const QFont& bold) const
    {
        return distribute(b, measure(b, rows, body, bold), width_[o], body, bold);
    }

    std::pair<QPageLayout::Orientation, table_plan> plan_table(const band& b, const QList<data_row>& rows) const
    {
        const needs n = measure(b, rows, body_, bold_);
        if (n.total(1) <= width_[QPageLayout::Portrait])
            return {QPageLayout::Portrait, distribute(b, n, width_[QPageLayout::Portrait], body_, bold_)};
        const double across = width_[QPageLayout::Landscape];
        if (n.total(0) <= across)
            return {QPageLayout::Landscape, distribute(b, n, across, body_, bold_)};
        // Not even the unbreakable pieces fit across the page: a smaller type, down to
        // about six points.
        QFont body = body_, bold = bold_;
        double points = body_.pointSizeF();
        needs m = n;
        for (int tries = 0; tries < 8 && m.total(0) > across && points > 6; ++tries) {
            points = std::max(6.0, points * across / m.total(0) * 0.99);
            body.setPointSizeF(points);
            bold.setPointSizeF(points);
            m = measure(b, rows, body, bold);
        }
        return {QPageLayout::Landscape, distribute(b, m, across, body, bold)};
    }

    const QPaintDevice& dev_;
    double mm_;
    QFont body_, bold_;
    double width_[2] = {0, 0};
};

// Draws one document page after page. Coordinates are device units; (0, 0) is the top left
// of the printable area inside the margins.
class renderer {
public:
    renderer(QPainter& p, QPagedPaintDevice& dev) : p_(p), dev_(dev)
    {
        mm_ = dev.logicalDpiX() / 25.4;
        body_font_ = body_font();
        bold_font_ = bold_font();
        title_font_ = plain_font(QStringLiteral("DejaVu Sans"), 13, true);
        mono_font_ = plain_font(QStringLiteral("DejaVu Sans Mono"), 8.5);
        mono_font_.setStyleHint(QFont::Monospace);
        footer_height_ = line_height(body_font_) + 3 * mm_;
        orientation_ = dev.pageLayout().orientation();
        take_page_size();
    }

    int pages() const { return page_; }
    const QStringList& unfit() const { return unfit_; }

    static sheet_plan plan_of(const sheet& s, const QPaintDevice& dev)
    {
        const double mm = dev.logicalDpiX() / 25.4;
        return planner(dev, mm, body_font(), bold_font()).plan(s);
    }

    void run(const sheet& s)
    {
        lay_ = &s.lay;
        plan_ = plan_of(s, dev_);
        if (page_open_) {
            end_page();
            turn_to(plan_.orientation);
            dev_.newPage();
        } else if (plan_.orientation != orientation_) {
            // The first sheet's orientation is set before painting begins (first_orientation);
            // a caller that did not gets it from the next page on.
            turn_to(plan_.orientation);
        }
        begin_page();
        QString group;
        bool first_group = true;
        for (const data_row& row : s.rows) {
            const QString g = lay_->group_field.isEmpty() ? QString() : value_text(row, lay_->group_field);
            if (first_group || g != group) {
                if (!first_group && lay_->page_per_group) {
                    new_page();
                } else if (!first_group) {
                    y_ += 4 * mm_;
                }
                group = g;
                first_group = false;
                heads_due_ = true;
                for (qsizetype i = 0; i < lay_->bands.size(); ++i)
                    if (lay_->bands[i].kind == band_kind::group_header)
                        draw_band(int(i), row);
            }
            for (qsizetype i = 0; i < lay_->bands.size(); ++i)
                if (lay_->bands[i].kind == band_kind::detail)
                    draw_band(int(i), row);
        }
        if (s.rows.isEmpty())
            draw_text(QStringLiteral("Nincs nyomtatható adat."), body_font_);
    }

    void finish()
    {
        if (page_open_)
            end_page();
    }

private:
    double line_height(const QFont& f) const { return QFontMetricsF(f, &dev_).lineSpacing(); }
    double bottom() const { return height_ - footer_height_; }

    void take_page_size()
    {
        width_ = dev_.width();
        height_ = dev_.height();
    }

    void turn_to(QPageLayout::Orientation o)
    {
        if (o == orientation_)
            return;
        dev_.setPageOrientation(o);
        orientation_ = o;
    }

    void new_page()
    {
        end_page();
        dev_.newPage();
        begin_page();
    }

    // Draws the text in the box, wrapped at blanks unless it is one line, and notes it when
    // the text needs more room than the box.
    void cell(const QRectF& box, Qt::Alignment align, const QString& text, const QFont& font, const QString& what,
              bool wrap = true)
    {
        if (text.isEmpty())
            return;
        const QFontMetricsF fm(font, &dev_);
        const QStringList lines = wrap ? wrap_text(text, fm, box.width()) : QStringList{text};
        const double lh = fm.lineSpacing();
        double widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        const double slack = 0.05 * mm_;
        if (widest > box.width() + slack || double(lines.size()) * fm.height() > box.height() + slack)
            unfit_.append(QStringLiteral("%1, %2. oldal, %3: %4").arg(lay_->name).arg(page_).arg(what, text));
        p_.setFont(font);
        double y = box.top();
        if (align & Qt::AlignVCenter)
            y += (box.height() - double(lines.size()) * lh) / 2;
        // A text that does not fit runs over its box rather than losing letters.
        for (const QString& l : lines) {
            p_.drawText(QRectF(box.left(), y, box.width(), lh),
                        (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip, l);
            y += lh;
        }
    }

    void begin_page()
    {
        ++page_;
        page_open_ = true;
        take_page_size();
        y_ = 0;
        const double h = line_height(title_font_);
        QString title = lay_->title;
        for (const band& b : lay_->bands)
            if (b.kind == band_kind::page_header && b.style == band_style::text && !b.text.isEmpty())
                title = b.text;
        const QString printed =
            QStringLiteral("Nyomtatva: ") + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd."));
        const double date_w = natural_width(printed, body_font_, dev_) + mm_;
        cell(QRectF(0, 0, width_ - date_w - 2 * mm_, h), Qt::AlignLeft | Qt::AlignVCenter, title, title_font_,
             QStringLiteral("cím"));
        cell(QRectF(width_ - date_w, 0, date_w, h), Qt::AlignRight | Qt::AlignVCenter, printed, body_font_,
             QStringLiteral("dátum"));
        y_ = h + 1.5 * mm_;
        p_.setPen(QPen(Qt::black, 0.4 * mm_));
        p_.drawLine(QPointF(0, y_), QPointF(width_, y_));
        p_.setPen(QPen(Qt::black, 0));
        y_ += 3 * mm_;
        heads_due_ = true;
    }

    void end_page()
    {
        const double top = height_ - footer_height_ + 2 * mm_;
        p_.setPen(QPen(Qt::black, 0.2 * mm_));
        p_.drawLine(QPointF(0, top - mm_), QPointF(width_, top - mm_));
        p_.setPen(QPen(Qt::black, 0));
        const double h = line_height(body_font_);
        QString left;
        for (const band& b : lay_->bands)
            if (b.kind == band_kind::footer)
                left = b.text;
        const QString number = QString::number(page_) + QStringLiteral(". oldal");
        const double number_w = natural_width(number, body_font_, dev_) + mm_;
        cell(QRectF(0, top, width_ - number_w - 2 * mm_, h), Qt::AlignLeft | Qt::AlignVCenter, left, body_font_,
             QStringLiteral("lábléc"));
        cell(QRectF(width_ - number_w, top, number_w, h), Qt::AlignRight | Qt::AlignVCenter, number, body_font_,
             QStringLiteral("oldalszám"));
        page_open_ = false;
    }

    // Starts a new page when h does not fit on this one; answers whether it did.
    bool ensure(double h)
    {
        if (y_ + h <= bottom() || y_ <= first_body_y())
            return false;
        new_page();
        return true;
    }
    double first_body_y() const { return line_height(title_font_) + 4.5 * mm_; }

    void draw_text(const QString& text, const QFont& font)
    {
        const double h = wrapped_height(text, QFontMetricsF(font, &dev_), width_);
        ensure(h);
        cell(QRectF(0, y_, width_, h), Qt::AlignLeft, text, font, QStringLiteral("szöveg"));
        y_ += h + mm_;
    }

    void draw_band(int index, const data_row& row)
    {
        const band& b = lay_->bands[index];
        switch (b.style) {
        case band_style::text:
            if (b.kind != band_kind::page_header && b.kind != band_kind::footer)
                draw_text(b.text, bold_font_);
            break;
        case band_style::label_value:
            draw_fields(b, row);
            break;
        case band_style::memo:
            draw_memo(b, row);
            break;
        case band_style::table_row:
            draw_table_row(plan_.tables.value(index), b, row);
            break;
        }
    }

    // "caption: value" pairs, two to a line while every value fits its half, else one.
    void draw_fields(const band& b, const data_row& row)
    {
        const double gap = 4 * mm_;
        const double pad = mm_;
        const QFontMetricsF fm(body_font_, &dev_);
        const QFontMetricsF fb(bold_font_, &dev_);
        double caption_min = 0;
        for (const column& c : b.columns)
            caption_min = std::max(caption_min, narrowest_width(c.caption, bold_font_, dev_));
        int per_line = 2;
        double span = (width_ - gap) / 2;
        double caption_w = std::max(span * 0.38, caption_min + pad);
        for (const column& c : b.columns)
            if (narrowest_width(value_text(row, c.field), body_font_, dev_) > span - caption_w) {
                per_line = 1;
                span = width_;
                caption_w = std::max(span * 0.25, caption_min + pad);
                break;
            }
        const double value_w = span - caption_w;
        for (qsizetype i = 0; i < b.columns.size(); i += per_line) {
            const qsizetype end = std::min(i + per_line, b.columns.size());
            double h = 0;
            for (qsizetype k = i; k < end; ++k) {
                const column& c = b.columns[k];
                h = std::max(h, wrapped_height(c.caption, fb, caption_w - pad));
                h = std::max(h, wrapped_height(value_text(row, c.field), fm, value_w));
            }
            ensure(h);
            for (qsizetype k = i; k < end; ++k) {
                const column& c = b.columns[k];
                const double x = (k - i) * (span + gap);
                cell(QRectF(x, y_, caption_w - pad, h), Qt::AlignLeft, c.caption, bold_font_, c.caption);
                cell(QRectF(x + caption_w, y_, value_w, h), Qt::AlignLeft, value_text(row, c.field), body_font_, c.caption);
            }
            y_ += h + 0.6 * mm_;
        }
        y_ += 1.5 * mm_;
    }

    void draw_memo(const band& b, const data_row& row)
    {
        const QString text = b.columns.isEmpty() ? QString() : value_text(row, b.columns.first().field);
        if (text.trimmed().isEmpty())
            return;
        QStringList lines = text.split(QStringLiteral("\n"));
        for (QString& l : lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        // The prepared texts are columns of fixed width: shrink the font until the widest
        // line fits instead of wrapping it.
        QFont font = mono_font_;
        const auto widest = [&] {
            double w = 0;
            for (const QString& l : lines)
                w = std::max(w, QFontMetricsF(font, &dev_).horizontalAdvance(l));
            return w;
        };
        // Type sizes do not scale their widths exactly: measure again until it fits.
        for (double w = widest(); w > width_ && font.pointSizeF() > 4.0; w = widest())
            font.setPointSizeF(std::max(4.0, font.pointSizeF() * std::min(0.99, width_ / w)));
        const double lh = line_height(font);
        if (!b.text.isEmpty()) {
            ensure(line_height(bold_font_) + 2 * lh);
            cell(QRectF(0, y_, width_, line_height(bold_font_)), Qt::AlignLeft, b.text, bold_font_, b.text, false);
            y_ += line_height(bold_font_) + 0.5 * mm_;
        }
        for (const QString& l : lines) {
            ensure(lh);
            cell(QRectF(0, y_, width_, lh), Qt::AlignLeft, l, font, b.text, false);
            y_ += lh;
        }
        y_ += 2 * mm_;
    }

    double cells_height(const table_plan& tp, const QList<QString>& texts, const QFont& font) const
    {
        const QFontMetricsF fm(font, &dev_);
        const double pad = 0.8 * mm_;
        double h = 0;
        for (qsizetype i = 0; i < texts.size() && i < tp.widths.size(); ++i)
            h = std::max(h, wrapped_height(texts[i], fm, tp.widths[i] - 2 * pad));
        return h + 0.8 * mm_;
    }

    void paint_cells(const table_plan& tp, const band& b, const QList<QString>& texts, const QFont& font, double h)
    {
        const double pad = 0.8 * mm_;
        double x = 0;
        for (qsizetype i = 0; i < texts.size() && i < tp.widths.size(); ++i) {
            const Qt::Alignment align = b.columns[i].right ? Qt::AlignRight : Qt::AlignLeft;
            cell(QRectF(x + pad, y_ + 0.4 * mm_, tp.widths[i] - 2 * pad, h - 0.4 * mm_), align, texts[i], font,
                 b.columns[i].caption);
            x += tp.widths[i];
        }
    }

    static QList<QString> heads_of(const band& b)
    {
        QList<QString> heads;
        for (const column& c : b.columns)
            heads.append(c.caption);
        return heads;
    }

    double table_width(const table_plan& tp) const
    {
        return std::min(width_, std::accumulate(tp.widths.begin(), tp.widths.end(), 0.0));
    }

    void draw_heads(const table_plan& tp, const band& b)
    {
        const QList<QString> heads = heads_of(b);
        const double h = cells_height(tp, heads, tp.bold);
        p_.fillRect(QRectF(0, y_, table_width(tp), h), QColor(225, 225, 225));
        paint_cells(tp, b, heads, tp.bold, h);
        y_ += h;
        heads_due_ = false;
    }

    void draw_table_row(const table_plan& tp, const band& b, const data_row& row)
    {
        QList<QString> texts;
        for (const column& c : b.columns)
            texts.append(value_text(row, c.field));
        const double h = cells_height(tp, texts, tp.body);
        const double head_h = heads_due_ ? cells_height(tp, heads_of(b), tp.bold) : 0;
        if (ensure(h + head_h) || heads_due_)
            draw_heads(tp, b);
        paint_cells(tp, b, texts, tp.body, h);
        y_ += h;
        p_.setPen(QPen(QColor(160, 160, 160), 0));
        p_.drawLine(QPointF(0, y_), QPointF(table_width(tp), y_));
        p_.setPen(QPen(Qt::black, 0));
    }

    QPainter& p_;
    QPagedPaintDevice& dev_;
    const layout* lay_ = nullptr;
    sheet_plan plan_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    double mm_ = 1, width_ = 0, height_ = 0, y_ = 0, footer_height_ = 0;
    int page_ = 0;
    bool page_open_ = false;
    bool heads_due_ = true;
    QFont body_font_, bold_font_, title_font_, mono_font_;
    QStringList unfit_;
};

void set_a4(QPagedPaintDevice& dev, const document& doc)
{
    dev.setPageLayout(a4(first_orientation(doc, dev)));
}

outcome checked(const render_result& r, const QString& what)
{
    if (r.unfit.isEmpty())
        return {};
    for (const QString& c : r.unfit)
        qWarning("Nem fér el a cellában: %s", qUtf8Printable(c));
    if (!refuse_unfit)
        return {};
    return outcome::failure(QStringLiteral("A nyomtatvány cellái nem férnek el (%1):\n").arg(what) +
                            r.unfit.join(u'\n'));
}

outcome paint_on(const document& doc, QPagedPaintDevice& dev, const QString& what)
{
    QPainter painter;
    if (!painter.begin(&dev))
        return outcome::failure(QStringLiteral("Nem tudtam megkezdeni a nyomtatást: ") + what);
    const render_result r = render_document(doc, painter, dev);
    if (!painter.end())
        return outcome::failure(QStringLiteral("Nem sikerült befejezni a nyomtatást: ") + what);
    return checked(r, what);
}

}  // namespace

QPageLayout::Orientation first_orientation(const document& doc, const QPaintDevice& device)
{
    return doc.sheets.isEmpty() ? QPageLayout::Portrait : renderer::plan_of(doc.sheets.first(), device).orientation;
}

render_result render_document(const document& doc, QPainter& painter, QPagedPaintDevice& device)
{
    renderer r(painter, device);
    for (const sheet& s : doc.sheets)
        r.run(s);
    r.finish();
    return {r.pages(), r.unfit()};
}

void refuse_unfit_cells(bool refuse)
{
    refuse_unfit = refuse;
}

outcome write_pdf(const document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Qaltin"));
    set_a4(writer, doc);
    return paint_on(doc, writer, path);
}

outcome print_document(const document& doc, const QString& printer_name)
{
    const QString name = printer_name.trimmed().isEmpty() ? default_printer_name() : printer_name.trimmed();
    if (name.isEmpty() || !printer_exists(name))
        return outcome::failure(QStringLiteral("Nem található a nyomtató: ") +
                                (name.isEmpty() ? QStringLiteral("(nincs alapértelmezett nyomtató)") : name));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    set_a4(printer, doc);
    return paint_on(doc, printer, name);
}

outcome preview_document(const document& doc, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    set_a4(printer, doc);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Nyomtatási kép"));
    // The pages are drawn again for every zoom and print from the preview; the last drawing
    // is the one the user saw.
    outcome drawn;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc, &drawn](QPrinter* p) {
        p->setPageLayout(a4(first_orientation(doc, *p)));
        QPainter painter(p);
        drawn = checked(render_document(doc, painter, *p), QStringLiteral("Nyomtatási kép"));
    });
    dialog.exec();
    return drawn;
}

QString default_printer_name()
{
    return QPrinterInfo::defaultPrinterName();
}

bool printer_exists(const QString& name)
{
    return QPrinterInfo::availablePrinterNames().contains(name);
}

}  // namespace qaltin::report
