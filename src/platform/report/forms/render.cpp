#include "platform/report/forms/render.h"

#include <QDate>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace qaltin::report {

namespace {

const QMarginsF page_margins_mm(15, 12, 15, 12);

QString value_text(const data_row& row, const QString& field)
{
    return row.value(field).toString();
}

// Draws one document page after page. Coordinates are device units; (0, 0) is the top left
// of the printable area inside the margins.
class renderer {
public:
    renderer(QPainter& p, QPagedPaintDevice& dev) : p_(p), dev_(dev)
    {
        mm_ = dev.logicalDpiX() / 25.4;
        width_ = dev.width();
        height_ = dev.height();
        body_font_ = QFont(QStringLiteral("DejaVu Sans"));
        body_font_.setPointSizeF(8.5);
        bold_font_ = body_font_;
        bold_font_.setBold(true);
        title_font_ = bold_font_;
        title_font_.setPointSizeF(13);
        mono_font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono_font_.setFamily(QStringLiteral("DejaVu Sans Mono"));
        mono_font_.setStyleHint(QFont::Monospace);
        footer_height_ = line_height(body_font_) + 3 * mm_;
    }

    int pages() const { return page_; }

    void run(const sheet& s)
    {
        lay_ = &s.lay;
        if (page_open_) {
            end_page();
            dev_.newPage();
        }
        begin_page();
        QString group;
        bool first_group = true;
        for (const data_row& row : s.rows) {
            const QString g = lay_->group_field.isEmpty() ? QString() : value_text(row, lay_->group_field);
            if (first_group || g != group) {
                if (!first_group && lay_->page_per_group) {
                    end_page();
                    dev_.newPage();
                    begin_page();
                } else if (!first_group) {
                    y_ += 4 * mm_;
                }
                group = g;
                first_group = false;
                heads_due_ = true;
                for (const band& b : lay_->bands)
                    if (b.kind == band_kind::group_header)
                        draw_band(b, row);
            }
            for (const band& b : lay_->bands)
                if (b.kind == band_kind::detail)
                    draw_band(b, row);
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

    void begin_page()
    {
        ++page_;
        page_open_ = true;
        y_ = 0;
        const double h = line_height(title_font_);
        p_.setFont(title_font_);
        QString title = lay_->title;
        for (const band& b : lay_->bands)
            if (b.kind == band_kind::page_header && b.style == band_style::text && !b.text.isEmpty())
                title = b.text;
        p_.drawText(QRectF(0, 0, width_ * 0.75, h), Qt::AlignLeft | Qt::AlignVCenter, title);
        p_.setFont(body_font_);
        p_.drawText(QRectF(width_ * 0.6, 0, width_ * 0.4, h), Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("Nyomtatva: ") + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd.")));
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
        p_.setFont(body_font_);
        const QRectF r(0, top, width_, line_height(body_font_));
        QString left;
        for (const band& b : lay_->bands)
            if (b.kind == band_kind::footer)
                left = b.text;
        p_.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, left);
        p_.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(page_) + QStringLiteral(". oldal"));
        page_open_ = false;
    }

    // Starts a new page when h does not fit on this one; answers whether it did.
    bool ensure(double h)
    {
        if (y_ + h <= bottom() || y_ <= first_body_y())
            return false;
        end_page();
        dev_.newPage();
        begin_page();
        return true;
    }
    double first_body_y() const { return line_height(title_font_) + 4.5 * mm_; }

    void draw_text(const QString& text, const QFont& font)
    {
        const QRectF box = QFontMetricsF(font, &dev_).boundingRect(QRectF(0, 0, width_, 1e6), Qt::TextWordWrap, text);
        ensure(box.height());
        p_.setFont(font);
        p_.drawText(QRectF(0, y_, width_, box.height()), Qt::TextWordWrap, text);
        y_ += box.height() + mm_;
    }

    void draw_band(const band& b, const data_row& row)
    {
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
            draw_table_row(b, row);
            break;
        }
    }

    void draw_fields(const band& b, const data_row& row)
    {
        const double gap = 4 * mm_;
        const double half = (width_ - gap) / 2;
        const double caption_w = half * 0.38;
        const QFontMetricsF fm(body_font_, &dev_);
        const QFontMetricsF fb(bold_font_, &dev_);
        for (qsizetype i = 0; i < b.columns.size(); i += 2) {
            double h = 0;
            for (qsizetype k = i; k < std::min(i + 2, b.columns.size()); ++k) {
                const column& c = b.columns[k];
                h = std::max(h, fb.boundingRect(QRectF(0, 0, caption_w, 1e6), Qt::TextWordWrap, c.caption).height());
                h = std::max(h, fm.boundingRect(QRectF(0, 0, half - caption_w, 1e6), Qt::TextWordWrap,
                                                value_text(row, c.field))
                                    .height());
            }
            ensure(h);
            for (qsizetype k = i; k < std::min(i + 2, b.columns.size()); ++k) {
                const column& c = b.columns[k];
                const double x = (k - i) * (half + gap);
                p_.setFont(bold_font_);
                p_.drawText(QRectF(x, y_, caption_w, h), Qt::TextWordWrap, c.caption);
                p_.setFont(body_font_);
                p_.drawText(QRectF(x + caption_w, y_, half - caption_w, h), Qt::TextWordWrap, value_text(row, c.field));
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
        font.setPointSizeF(8.5);
        double widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, QFontMetricsF(font, &dev_).horizontalAdvance(l));
        if (widest > width_)
            font.setPointSizeF(std::max(4.0, 8.5 * width_ / widest * 0.98));
        const double lh = line_height(font);
        if (!b.text.isEmpty()) {
            ensure(line_height(bold_font_) + 2 * lh);
            p_.setFont(bold_font_);
            p_.drawText(QRectF(0, y_, width_, line_height(bold_font_)), Qt::AlignLeft, b.text);
            y_ += line_height(bold_font_) + 0.5 * mm_;
        }
        p_.setFont(font);
        for (const QString& l : lines) {
            if (ensure(lh))
                p_.setFont(font);
            p_.drawText(QPointF(0, y_ + QFontMetricsF(font, &dev_).ascent()), l);
            y_ += lh;
        }
        y_ += 2 * mm_;
    }

    QList<double> column_widths(const band& b) const
    {
        double total = 0;
        for (const column& c : b.columns)
            total += c.width;
        QList<double> w;
        for (const column& c : b.columns)
            w.append(total > 0 ? width_ * c.width / total : 0);
        return w;
    }

    double draw_cells(const band& b, const QList<QString>& texts, const QFont& font)
    {
        const QList<double> w = column_widths(b);
        const QFontMetricsF fm(font, &dev_);
        const double pad = 0.8 * mm_;
        double h = 0;
        for (qsizetype i = 0; i < texts.size(); ++i)
            h = std::max(h, fm.boundingRect(QRectF(0, 0, w[i] - 2 * pad, 1e6), Qt::TextWordWrap, texts[i]).height());
        return h + 0.8 * mm_;
    }

    void paint_cells(const band& b, const QList<QString>& texts, const QFont& font, double h)
    {
        const QList<double> w = column_widths(b);
        const double pad = 0.8 * mm_;
        p_.setFont(font);
        double x = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const int align = Qt::TextWordWrap | (b.columns[i].right ? Qt::AlignRight : Qt::AlignLeft);
            p_.drawText(QRectF(x + pad, y_ + 0.4 * mm_, w[i] - 2 * pad, h), align, texts[i]);
            x += w[i];
        }
    }

    static QList<QString> heads_of(const band& b)
    {
        QList<QString> heads;
        for (const column& c : b.columns)
            heads.append(c.caption);
        return heads;
    }

    void draw_heads(const band& b)
    {
        const QList<QString> heads = heads_of(b);
        const double h = draw_cells(b, heads, bold_font_);
        p_.fillRect(QRectF(0, y_, width_, h), QColor(225, 225, 225));
        paint_cells(b, heads, bold_font_, h);
        y_ += h;
        heads_due_ = false;
    }

    void draw_table_row(const band& b, const data_row& row)
    {
        QList<QString> texts;
        for (const column& c : b.columns)
            texts.append(value_text(row, c.field));
        const double h = draw_cells(b, texts, body_font_);
        const double head_h = heads_due_ ? draw_cells(b, heads_of(b), bold_font_) : 0;
        if (ensure(h + head_h) || heads_due_)
            draw_heads(b);
        paint_cells(b, texts, body_font_, h);
        y_ += h;
        p_.setPen(QPen(QColor(160, 160, 160), 0));
        p_.drawLine(QPointF(0, y_), QPointF(width_, y_));
        p_.setPen(QPen(Qt::black, 0));
    }

    QPainter& p_;
    QPagedPaintDevice& dev_;
    const layout* lay_ = nullptr;
    double mm_ = 1, width_ = 0, height_ = 0, y_ = 0, footer_height_ = 0;
    int page_ = 0;
    bool page_open_ = false;
    bool heads_due_ = true;
    QFont body_font_, bold_font_, title_font_, mono_font_;
};

void set_a4(QPagedPaintDevice& dev)
{
    dev.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, page_margins_mm,
                                  QPageLayout::Millimeter));
}

outcome paint_on(const document& doc, QPagedPaintDevice& dev, const QString& what)
{
    QPainter painter;
    if (!painter.begin(&dev))
        return outcome::failure(QStringLiteral("Nem tudtam megkezdeni a nyomtatást: ") + what);
    render_document(doc, painter, dev);
    if (!painter.end())
        return outcome::failure(QStringLiteral("Nem sikerült befejezni a nyomtatást: ") + what);
    return {};
}

}  // namespace

int render_document(const document& doc, QPainter& painter, QPagedPaintDevice& device)
{
    renderer r(painter, device);
    for (const sheet& s : doc.sheets)
        r.run(s);
    r.finish();
    return r.pages();
}

outcome write_pdf(const document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Qaltin"));
    set_a4(writer);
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
    set_a4(printer);
    return paint_on(doc, printer, name);
}

void preview_document(const document& doc, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    set_a4(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Nyomtatási kép"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc](QPrinter* p) {
        QPainter painter(p);
        render_document(doc, painter, *p);
    });
    dialog.exec();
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
