#include "platform/report/forms/render.h"

#include "platform/report/output.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qaltin::report {

namespace {

// Every page is laid out in these units, whatever the device it goes to.
constexpr int layout_dpi = 300;
const QMarginsF page_margins_mm(15, 12, 15, 12);
bool refuse_unfit = false;

QString value_text(const data_row& row, const QString& field)
{
    return row.value(field).toString();
}

int font_pixels(double points)
{
    return int(std::lround(points * layout_dpi / 72.0));
}

// Fonts are sized in layout units, so that a device of another resolution draws them at
// the same size through the painter's scale. Glyphs stay one per letter (a ligature such
// as "ff" would keep a word from being found or copied in the printed file) and take their
// designed widths, which do not change with the device.
QFont plain_font(const QString& family, double points, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(font_pixels(points));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setHintingPreference(QFont::PreferNoHinting);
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

QFont resized(QFont f, int pixels)
{
    f.setPixelSize(pixels);
    return f;
}

QPageLayout a4(QPageLayout::Orientation o)
{
    return QPageLayout(QPageSize(QPageSize::A4), o, page_margins_mm, QPageLayout::Millimeter);
}

// The printable area of the page in layout units.
QRectF printable(QPageLayout::Orientation o)
{
    return a4(o).paintRectPixels(layout_dpi);
}

// The sheet of paper in layout units, from the printable area's top left.
QRectF paper(QPageLayout::Orientation o)
{
    return QRectF(a4(o).fullRectPixels(layout_dpi)).translated(-printable(o).topLeft());
}

QStringList paragraphs(const QString& text)
{
    QStringList out = text.split(u'\n');
    for (QString& l : out)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return out;
}

// The width of the widest line of the text.
double natural_width(const QString& text, const QFontMetricsF& fm)
{
    double w = 0;
    for (const QString& line : paragraphs(text))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// The width of the text's widest word: below it a word has to break.
double widest_word(const QString& text, const QFontMetricsF& fm)
{
    double w = 0;
    for (const QString& line : paragraphs(text))
        for (const QString& word : line.split(u' '))
            w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

bool breaks_after(QChar c)
{
    return c == u'@' || c == u'.' || c == u'/' || c == u'-' || c == u'_';
}

// Where a word wider than the width breaks: after the last "@", ".", "/", "-" or "_" that
// leaves the line at least a third full, else after as many letters as fit (at least one,
// never inside a letter made of several characters).
qsizetype break_point(const QString& word, const QFontMetricsF& fm, double width)
{
    qsizetype fit = 1;
    while (fit < word.size() && fm.horizontalAdvance(word.left(fit + 1)) <= width)
        ++fit;
    while (fit > 1 && fit < word.size() &&
           (word[fit].isLowSurrogate() || word[fit].category() == QChar::Mark_NonSpacing ||
            word[fit].category() == QChar::Mark_Enclosing || word[fit].category() == QChar::Mark_SpacingCombining))
        --fit;
    for (qsizetype i = fit; i > 0 && i * 3 >= fit; --i)
        if (breaks_after(word[i - 1]))
            return i;
    return fit;
}

// The lines of the text in the width: broken at blanks and at its own line ends, and a
// word wider than the width inside it.
QStringList wrap_text(const QString& text, const QFontMetricsF& fm, double width)
{
    QStringList out;
    for (const QString& para : paragraphs(text)) {
        QString line;
        bool started = false;
        for (const QString& word : para.split(u' ')) {
            const QString longer = started ? line + u' ' + word : word;
            if (fm.horizontalAdvance(longer) <= width) {
                line = longer;
                started = true;
                continue;
            }
            if (started)
                out.append(line);
            QString rest = word;
            while (rest.size() > 1 && fm.horizontalAdvance(rest) > width) {
                const qsizetype cut = break_point(rest, fm, width);
                out.append(rest.left(cut));
                rest = rest.mid(cut);
            }
            line = rest;
            started = true;
        }
        out.append(line);
    }
    return out;
}

// How a cell's text is put in lines.
enum class fill {
    wrap,   // at blanks, a word too wide broken inside
    whole,  // a number: its own lines only, never broken
    line,   // one line
};

QStringList lines_of(const QString& text, const QFontMetricsF& fm, double width, fill how)
{
    switch (how) {
    case fill::wrap: return wrap_text(text, fm, width);
    case fill::whole: return paragraphs(text);
    case fill::line: return {paragraphs(text).join(u' ')};
    }
    return {};
}

double text_height(const QString& text, const QFontMetricsF& fm, double width, fill how = fill::wrap)
{
    return text.isEmpty() ? fm.lineSpacing() : double(lines_of(text, fm, width, how).size()) * fm.lineSpacing();
}

// How a table band is laid out on its sheet: the column widths (each with its padding) and
// the fonts, smaller when the columns do not fit across the page at the body size; unfit
// when not even the narrowest columns fit at the smallest size.
struct table_plan {
    QList<double> widths;
    QFont body, bold;
    bool unfit = false;
};

struct sheet_plan {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QHash<int, table_plan> tables;  // by band index
};

class planner {
public:
    explicit planner(double mm) : mm_(mm)
    {
        for (auto o : {QPageLayout::Portrait, QPageLayout::Landscape})
            width_[o] = printable(o).width();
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
                it.value() = fit(s.lay.bands[it.key()], measure(s.lay.bands[it.key()], s.rows, it.value().body, it.value().bold),
                                 width_[QPageLayout::Landscape], it.value().body, it.value().bold);
        return out;
    }

private:
    // Four widths per column, each with its padding: the narrowest, where long words break
    // (never below the head's longest word or a number); no word broken; every value on one
    // line (the head may wrap); head and values on one line.
    struct needs {
        QList<double> level[4];
        double total(int l) const { return std::accumulate(level[l].begin(), level[l].end(), 0.0); }
    };

    needs measure(const band& b, const QList<data_row>& rows, const QFont& body, const QFont& bold) const
    {
        const QFontMetricsF fm(body), fb(bold);
        // A column of text narrows down to about seven figures before its words break.
        const double short_word = fm.horizontalAdvance(QStringLiteral("0000000"));
        needs n;
        for (const column& c : b.columns) {
            const double head = widest_word(c.caption, fb);
            double least = head, words = head, values = 0;
            for (const data_row& r : rows) {
                const QString t = value_text(r, c.field);
                const double whole = natural_width(t, fm);
                values = std::max(values, whole);
                if (c.right) {
                    least = std::max(least, whole);
                    words = std::max(words, whole);
                } else {
                    const double word = widest_word(t, fm);
                    least = std::max(least, std::min(word, short_word));
                    words = std::max(words, word);
                }
            }
            const double one_line = std::max(words, values);
            n.level[0].append(least + 2 * pad());
            n.level[1].append(words + 2 * pad());
            n.level[2].append(one_line + 2 * pad());
            n.level[3].append(std::max(one_line, natural_width(c.caption, fb)) + 2 * pad());
        }
        return n;
    }

    // Every column at least its narrowest; the room left goes first to the columns whose
    // words would break, then to those whose values would wrap, then to the heads that
    // would, then by the layout's shares. When not even the narrowest fit, every column
    // gets its share of the width and the table is unfit.
    table_plan fit(const band& b, const needs& n, double width, const QFont& body, const QFont& bold) const
    {
        table_plan tp{n.level[0], body, bold};
        double room = width - n.total(0);
        if (room < 0) {
            for (double& w : tp.widths)
                w *= width / n.total(0);
            tp.unfit = true;
            return tp;
        }
        for (int l = 1; l < 4 && room > 0; ++l) {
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

    // The largest type, from the body's down to `least` pixels, at which the columns fit
    // the width at the level; the smallest tried when none does.
    struct sized {
        QFont body, bold;
        needs n;
    };
    sized largest_fitting(const band& b, const QList<data_row>& rows, int level, int least, double width) const
    {
        sized s{body_font(), bold_font(), {}};
        s.n = measure(b, rows, s.body, s.bold);
        if (s.n.total(level) <= width)
            return s;
        // Unhinted glyphs grow with the type's size: the size the widths point to is where
        // to start (the paddings do not shrink, so it may still be a size too large).
        const int body_px = s.body.pixelSize();
        int px = std::clamp(int(std::floor(body_px * width / s.n.total(level))), least, body_px - 1);
        for (;; --px) {
            s.body = resized(s.body, px);
            s.bold = resized(s.bold, px);
            s.n = measure(b, rows, s.body, s.bold);
            if (s.n.total(level) <= width || px <= least)
                return s;
        }
    }

    // Upright when every value fits on one line; else across the page, with whole words in
    // a type down to six points; else with long words broken, in a type down to the four
    // points of the smallest prepared texts.
    std::pair<QPageLayout::Orientation, table_plan> plan_table(const band& b, const QList<data_row>& rows) const
    {
        const QFont body = body_font(), bold = bold_font();
        const needs n = measure(b, rows, body, bold);
        if (n.total(2) <= width_[QPageLayout::Portrait])
            return {QPageLayout::Portrait, fit(b, n, width_[QPageLayout::Portrait], body, bold)};
        const double across = width_[QPageLayout::Landscape];
        if (const sized s = largest_fitting(b, rows, 1, font_pixels(6), across); s.n.total(1) <= across)
            return {QPageLayout::Landscape, fit(b, s.n, across, s.body, s.bold)};
        const sized s = largest_fitting(b, rows, 0, font_pixels(4), across);
        return {QPageLayout::Landscape, fit(b, s.n, across, s.body, s.bold)};
    }

    double mm_;
    double width_[2] = {0, 0};
};

// Where the pages go: each page begins with a painter set to layout units, (0, 0) at the
// top left of the printable area, clipped at the paper as the paper itself clips.
class page_target {
public:
    virtual ~page_target() = default;
    virtual QPainter& begin_page(QPageLayout::Orientation o) = 0;

protected:
    static void set_up(QPainter& p, QPageLayout::Orientation o)
    {
        p.setClipRect(paper(o));
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
    }
};

// A printer or a PDF file, already begun in the first sheet's orientation.
class paged_target : public page_target {
public:
    paged_target(QPainter& p, QPagedPaintDevice& dev) : p_(p), dev_(dev) {}

    QPainter& begin_page(QPageLayout::Orientation o) override
    {
        if (dev_.pageLayout().orientation() != o)
            dev_.setPageOrientation(o);  // before the first page: from the next page on
        if (started_)
            dev_.newPage();
        started_ = true;
        p_.resetTransform();
        const double scale = double(dev_.logicalDpiX()) / layout_dpi;
        p_.scale(scale, scale);
        set_up(p_, o);
        return p_;
    }

private:
    QPainter& p_;
    QPagedPaintDevice& dev_;
    bool started_ = false;
};

// Whole sheets of paper as images, for the preview.
class image_target : public page_target {
public:
    explicit image_target(int dpi) : dpi_(dpi) {}
    ~image_target() override { finish(); }

    QPainter& begin_page(QPageLayout::Orientation o) override
    {
        finish();
        QImage page(a4(o).fullRectPixels(dpi_).size(), QImage::Format_RGB32);
        page.setDotsPerMeterX(int(std::lround(dpi_ / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(dpi_ / 0.0254)));
        page.fill(Qt::white);
        pages_.append(page);
        p_.begin(&pages_.last());
        p_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const double scale = double(dpi_) / layout_dpi;
        p_.scale(scale, scale);
        p_.translate(printable(o).topLeft());
        set_up(p_, o);
        return p_;
    }

    QList<QImage> take()
    {
        finish();
        return std::move(pages_);
    }

private:
    void finish()
    {
        if (p_.isActive())
            p_.end();
    }

    int dpi_;
    QList<QImage> pages_;
    QPainter p_;
};

// Draws one document page after page, in layout units; (0, 0) is the top left of the
// printable area inside the margins.
class renderer {
public:
    explicit renderer(page_target& target) : target_(target)
    {
        mm_ = layout_dpi / 25.4;
        body_font_ = body_font();
        bold_font_ = bold_font();
        title_font_ = plain_font(QStringLiteral("DejaVu Sans"), 13, true);
        mono_font_ = plain_font(QStringLiteral("DejaVu Sans Mono"), 8.5);
        mono_font_.setStyleHint(QFont::Monospace);
        footer_height_ = line_height(body_font_) + 3 * mm_;
    }

    int pages() const { return page_; }
    const QStringList& unfit() const { return unfit_; }

    static sheet_plan plan_of(const sheet& s) { return planner(layout_dpi / 25.4).plan(s); }

    void run(const sheet& s)
    {
        lay_ = &s.lay;
        plan_ = plan_of(s);
        unfit_noted_.clear();
        if (page_open_)
            end_page();
        orientation_ = plan_.orientation;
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
    static double line_height(const QFont& f) { return QFontMetricsF(f).lineSpacing(); }
    double bottom() const { return height_ - footer_height_; }

    void new_page()
    {
        end_page();
        begin_page();
    }

    // Draws the text in the box and notes it when the text needs more room than the box:
    // then the lines that do not fit are shortened to the box, never drawn past it.
    void cell(const QRectF& box, Qt::Alignment align, const QString& text, const QFont& font, const QString& what,
              fill how = fill::wrap)
    {
        if (text.isEmpty())
            return;
        const QFontMetricsF fm(font);
        QStringList lines = lines_of(text, fm, box.width(), how);
        const double lh = fm.lineSpacing();
        const double slack = 0.05 * mm_;
        bool shortened = false;
        const qsizetype room = std::max<qsizetype>(1, qsizetype((box.height() + slack - fm.height()) / lh) + 1);
        if (lines.size() > room) {
            lines.resize(room);
            lines.last() += QChar(0x2026);
            shortened = true;
        }
        for (QString& l : lines)
            if (fm.horizontalAdvance(l) > box.width() + slack) {
                l = fm.elidedText(l, Qt::ElideRight, box.width());
                shortened = true;
            }
        if (shortened)
            unfit_.append(QStringLiteral("%1, %2. oldal, %3: %4").arg(lay_->name).arg(page_).arg(what, text));
        p_->setFont(font);
        double y = box.top();
        if (align & Qt::AlignVCenter)
            y += (box.height() - double(lines.size()) * lh) / 2;
        for (const QString& l : lines) {
            p_->drawText(QRectF(box.left(), y, box.width(), lh),
                         (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip, l);
            y += lh;
        }
    }

    void begin_page()
    {
        p_ = &target_.begin_page(orientation_);
        ++page_;
        page_open_ = true;
        const QRectF area = printable(orientation_);
        width_ = area.width();
        height_ = area.height();
        y_ = 0;
        const double h = line_height(title_font_);
        QString title = lay_->title;
        for (const band& b : lay_->bands)
            if (b.kind == band_kind::page_header && b.style == band_style::text && !b.text.isEmpty())
                title = b.text;
        const QString printed =
            QStringLiteral("Nyomtatva: ") + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd."));
        const double date_w = natural_width(printed, QFontMetricsF(body_font_)) + mm_;
        cell(QRectF(0, 0, width_ - date_w - 2 * mm_, h), Qt::AlignLeft | Qt::AlignVCenter, title, title_font_,
             QStringLiteral("cím"), fill::line);
        cell(QRectF(width_ - date_w, 0, date_w, h), Qt::AlignRight | Qt::AlignVCenter, printed, body_font_,
             QStringLiteral("dátum"), fill::line);
        y_ = h + 1.5 * mm_;
        p_->setPen(QPen(Qt::black, 0.4 * mm_));
        p_->drawLine(QPointF(0, y_), QPointF(width_, y_));
        p_->setPen(QPen(Qt::black, 0));
        y_ += 3 * mm_;
        heads_due_ = true;
    }

    void end_page()
    {
        const double top = height_ - footer_height_ + 2 * mm_;
        p_->setPen(QPen(Qt::black, 0.2 * mm_));
        p_->drawLine(QPointF(0, top - mm_), QPointF(width_, top - mm_));
        p_->setPen(QPen(Qt::black, 0));
        const double h = line_height(body_font_);
        QString left;
        for (const band& b : lay_->bands)
            if (b.kind == band_kind::footer)
                left = b.text;
        const QString number = QString::number(page_) + QStringLiteral(". oldal");
        const double number_w = natural_width(number, QFontMetricsF(body_font_)) + mm_;
        cell(QRectF(0, top, width_ - number_w - 2 * mm_, h), Qt::AlignLeft | Qt::AlignVCenter, left, body_font_,
             QStringLiteral("lábléc"), fill::line);
        cell(QRectF(width_ - number_w, top, number_w, h), Qt::AlignRight | Qt::AlignVCenter, number, body_font_,
             QStringLiteral("oldalszám"), fill::line);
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

    // A text of its own across the page; one taller than a page goes on over the next ones.
    void draw_text(const QString& text, const QFont& font)
    {
        const QFontMetricsF fm(font);
        QStringList lines = wrap_text(text, fm, width_);
        ensure(double(lines.size()) * fm.lineSpacing());
        for (const QString& l : lines) {
            ensure(fm.lineSpacing());
            cell(QRectF(0, y_, width_, fm.lineSpacing()), Qt::AlignLeft, l, font, QStringLiteral("szöveg"), fill::line);
            y_ += fm.lineSpacing();
        }
        y_ += mm_;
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
            draw_table_row(index, b, row);
            break;
        }
    }

    // "caption: value" pairs, two to a line while every value fits its half without
    // breaking a word, else one.
    void draw_fields(const band& b, const data_row& row)
    {
        const double gap = 4 * mm_;
        const double pad = mm_;
        const QFontMetricsF fm(body_font_);
        const QFontMetricsF fb(bold_font_);
        double caption_min = 0;
        for (const column& c : b.columns)
            caption_min = std::max(caption_min, widest_word(c.caption, fb));
        int per_line = 2;
        double span = (width_ - gap) / 2;
        double caption_w = std::max(span * 0.38, caption_min + pad);
        for (const column& c : b.columns)
            if (widest_word(value_text(row, c.field), fm) > span - caption_w) {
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
                h = std::max(h, text_height(c.caption, fb, caption_w - pad));
                h = std::max(h, text_height(value_text(row, c.field), fm, value_w));
            }
            ensure(h);
            for (qsizetype k = i; k < end; ++k) {
                const column& c = b.columns[k];
                const double x = double(k - i) * (span + gap);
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
        QStringList lines = paragraphs(text);
        // The prepared texts are columns of fixed width: shrink the font until the widest
        // line fits; a line wider still at the smallest size wraps.
        QFont font = mono_font_;
        const auto widest = [&] {
            double w = 0;
            for (const QString& l : lines)
                w = std::max(w, QFontMetricsF(font).horizontalAdvance(l));
            return w;
        };
        for (double w = widest(); w > width_ && font.pixelSize() > font_pixels(4); w = widest())
            font.setPixelSize(std::max(font_pixels(4), std::min(font.pixelSize() - 1,
                                                                 int(std::floor(font.pixelSize() * width_ / w)))));
        if (widest() > width_) {
            QStringList wrapped;
            for (const QString& l : lines)
                wrapped += wrap_text(l, QFontMetricsF(font), width_);
            lines = wrapped;
        }
        const double lh = line_height(font);
        if (!b.text.isEmpty()) {
            ensure(line_height(bold_font_) + 2 * lh);
            cell(QRectF(0, y_, width_, line_height(bold_font_)), Qt::AlignLeft, b.text, bold_font_, b.text, fill::line);
            y_ += line_height(bold_font_) + 0.5 * mm_;
        }
        for (const QString& l : lines) {
            ensure(lh);
            cell(QRectF(0, y_, width_, lh), Qt::AlignLeft, l, font, b.text, fill::line);
            y_ += lh;
        }
        y_ += 2 * mm_;
    }

    double cells_height(const table_plan& tp, const band& b, const QList<QString>& texts, const QFont& font, bool heads) const
    {
        const QFontMetricsF fm(font);
        const double pad = 0.8 * mm_;
        double h = 0;
        for (qsizetype i = 0; i < texts.size() && i < tp.widths.size(); ++i)
            h = std::max(h, text_height(texts[i], fm, tp.widths[i] - 2 * pad, how(tp, b, i, heads)));
        return h + 0.8 * mm_;
    }

    // Numbers keep their figures together, unless the table cannot give them their width:
    // then they break too, rather than lose a figure. Heads and texts wrap.
    static fill how(const table_plan& tp, const band& b, qsizetype i, bool heads)
    {
        return !heads && !tp.unfit && b.columns[i].right ? fill::whole : fill::wrap;
    }

    void paint_cells(const table_plan& tp, const band& b, const QList<QString>& texts, const QFont& font, double h, bool heads)
    {
        const double pad = 0.8 * mm_;
        double x = 0;
        for (qsizetype i = 0; i < texts.size() && i < tp.widths.size(); ++i) {
            const Qt::Alignment align = b.columns[i].right ? Qt::AlignRight : Qt::AlignLeft;
            cell(QRectF(x + pad, y_ + 0.4 * mm_, tp.widths[i] - 2 * pad, h - 0.4 * mm_), align, texts[i], font,
                 b.columns[i].caption, how(tp, b, i, heads));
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
        const double h = cells_height(tp, b, heads, tp.bold, true);
        p_->fillRect(QRectF(0, y_, table_width(tp), h), QColor(225, 225, 225));
        paint_cells(tp, b, heads, tp.bold, h, true);
        y_ += h;
        heads_due_ = false;
    }

    void draw_table_row(int index, const band& b, const data_row& row)
    {
        const table_plan tp = plan_.tables.value(index);
        if (tp.unfit && !unfit_noted_.contains(index)) {
            // Said on the sheet before the table, once a sheet.
            unfit_noted_.append(index);
            draw_text(QStringLiteral("A táblázat oszlopai a legkisebb betűmérettel sem férnek el a lap szélességében: "
                                     "a számok is több sorba törve, a cellájukba sem férő értékek rövidítve."),
                      bold_font_);
            heads_due_ = true;
        }
        QList<QString> texts;
        for (const column& c : b.columns)
            texts.append(value_text(row, c.field));
        const double h = cells_height(tp, b, texts, tp.body, false);
        const double head_h = heads_due_ ? cells_height(tp, b, heads_of(b), tp.bold, true) : 0;
        if (ensure(h + head_h) || heads_due_)
            draw_heads(tp, b);
        paint_cells(tp, b, texts, tp.body, h, false);
        y_ += h;
        p_->setPen(QPen(QColor(160, 160, 160), 0));
        p_->drawLine(QPointF(0, y_), QPointF(table_width(tp), y_));
        p_->setPen(QPen(Qt::black, 0));
    }

    page_target& target_;
    QPainter* p_ = nullptr;
    const layout* lay_ = nullptr;
    sheet_plan plan_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    double mm_ = 1, width_ = 0, height_ = 0, y_ = 0, footer_height_ = 0;
    int page_ = 0;
    bool page_open_ = false;
    bool heads_due_ = true;
    QList<int> unfit_noted_;
    QFont body_font_, bold_font_, title_font_, mono_font_;
    QStringList unfit_;
};

render_result render_on(const document& doc, page_target& target)
{
    renderer r(target);
    for (const sheet& s : doc.sheets)
        r.run(s);
    r.finish();
    return {r.pages(), r.unfit()};
}

void set_a4(QPagedPaintDevice& dev, const document& doc)
{
    dev.setPageLayout(a4(first_orientation(doc, dev)));
}

// A drawing with shortened values fails where the tests refuse them; otherwise they are
// noted for the run that printed to tell.
outcome checked(const render_result& r, const QString& what)
{
    if (r.unfit.isEmpty())
        return {};
    if (!refuse_unfit) {
        note_shortened(r.unfit);
        return {};
    }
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

outcome print_on(const document& doc, QPrinter& printer, const QString& name)
{
    // Every device gets the layout's own resolution, so that a printer draws the lines the
    // preview showed.
    printer.setResolution(layout_dpi);
    set_a4(printer, doc);
    return paint_on(doc, printer, name);
}

// The pages of the document as whole sheets, one under the other on grey, with the zoom and
// the print button.
class preview_dialog : public QDialog {
public:
    preview_dialog(const document& doc, QWidget* parent) : QDialog(parent), doc_(doc)
    {
        setWindowTitle(QStringLiteral("Nyomtatási kép"));
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        area_ = new QScrollArea(this);
        area_->setObjectName(QStringLiteral("oldalak"));
        area_->setBackgroundRole(QPalette::Dark);
        area_->setAlignment(Qt::AlignHCenter);
        layout->addWidget(area_);
        auto* buttons = new QDialogButtonBox(this);
        auto* bigger = buttons->addButton(QStringLiteral("Nagyítás"), QDialogButtonBox::ActionRole);
        auto* smaller = buttons->addButton(QStringLiteral("Kicsinyítés"), QDialogButtonBox::ActionRole);
        auto* print = buttons->addButton(QStringLiteral("Nyomtatás..."), QDialogButtonBox::ActionRole);
        buttons->addButton(QStringLiteral("Bezárás"), QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        connect(bigger, &QPushButton::clicked, this, [this] { show_at(std::min(200, dpi_ + 20)); });
        connect(smaller, &QPushButton::clicked, this, [this] { show_at(std::max(40, dpi_ - 20)); });
        connect(print, &QPushButton::clicked, this, &preview_dialog::print);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        resize(900, 700);
        show_at(80);
    }

    const outcome& drawn() const { return drawn_; }

private:
    void show_at(int dpi)
    {
        dpi_ = dpi;
        render_result r;
        const QList<QImage> pages = page_images(doc_, dpi, &r);
        drawn_ = checked(r, QStringLiteral("Nyomtatási kép"));
        auto* sheets = new QWidget;
        auto* column = new QVBoxLayout(sheets);
        column->setSpacing(12);
        for (const QImage& page : pages) {
            auto* l = new QLabel(sheets);
            l->setPixmap(QPixmap::fromImage(page));
            l->setFixedSize(page.size());
            column->addWidget(l, 0, Qt::AlignHCenter);
        }
        area_->setWidget(sheets);
    }

    void print()
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog ask(&printer, this);
        if (ask.exec() != QDialog::Accepted)
            return;
        if (const outcome done = print_on(doc_, printer, printer.printerName()); !done)
            drawn_ = done;
    }

    const document& doc_;
    QScrollArea* area_ = nullptr;
    int dpi_ = 80;
    outcome drawn_;
};

}  // namespace

QPageLayout::Orientation first_orientation(const document& doc, const QPaintDevice&)
{
    return doc.sheets.isEmpty() ? QPageLayout::Portrait : renderer::plan_of(doc.sheets.first()).orientation;
}

render_result render_document(const document& doc, QPainter& painter, QPagedPaintDevice& device)
{
    paged_target target(painter, device);
    return render_on(doc, target);
}

QList<QImage> page_images(const document& doc, int dpi, render_result* drawn)
{
    image_target target(dpi);
    const render_result r = render_on(doc, target);
    if (drawn)
        *drawn = r;
    return target.take();
}

void refuse_unfit_cells(bool refuse)
{
    refuse_unfit = refuse;
}

outcome write_pdf(const document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(layout_dpi);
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
    return print_on(doc, printer, name);
}

outcome preview_document(const document& doc, QWidget* parent)
{
    preview_dialog dialog(doc, parent);
    dialog.exec();
    return dialog.drawn();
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
