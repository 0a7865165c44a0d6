#include "platform/xml/xml_stream.h"

#include "platform/xml/latin2_encoding.h"

#include "platform/message.h"
#include "platform/system_error.h"

#include <QByteArray>
#include <QDir>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qaltin::platform::xml {

namespace {

constexpr qsizetype block_size = 256 * 1024;

// The faults that concern entities. The reader expands none but the five predefined ones and
// the character references: a file that names another one, or declares one, is refused, even
// where the parser itself would only warn (an entity a document type might have declared).
bool entity_fault(int code)
{
    return (code >= XML_ERR_ENTITYREF_AT_EOF && code <= XML_ERR_ENTITY_IS_PARAMETER) || code == XML_ERR_ENTITY_NOT_STARTED
           || code == XML_ERR_ENTITY_NOT_FINISHED || code == XML_ERR_EXT_ENTITY_STANDALONE || code == XML_ERR_ENTITY_CHAR_ERROR
           || code == XML_ERR_ENTITY_PE_INTERNAL || code == XML_ERR_ENTITY_LOOP || code == XML_ERR_ENTITY_BOUNDARY
           || code == XML_ERR_ENTITY_PROCESSING || code == XML_WAR_ENTITY_REDEFINED;
}

// What libxml2 found wrong, told in Hungarian; its own English text is never shown.
QString parse_error_text(const xmlError& e)
{
    const auto str = [](const char* v) { return QString::fromUtf8(v ? v : "").simplified(); };
    switch (e.code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("nincs benne XML elem, a nyitó '<' jel hiányzik");
    case XML_ERR_DOCUMENT_END:
        return QStringLiteral("a gyökérelem lezárása után is van még tartalom");
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("a(z) %1 elemet a(z) %2 záró címke zárná le").arg(str(e.str1), str(e.str2));
    case XML_ERR_TAG_NOT_FINISHED:
        return QStringLiteral("a(z) %1 elem nincs lezárva").arg(str(e.str1));
    case XML_ERR_GT_REQUIRED:
        if (str(e.str1).isEmpty())
            return QStringLiteral("egy elem nyitó címkéje nincs befejezve");
        return QStringLiteral("a(z) %1 elem nyitó címkéje nincs befejezve").arg(str(e.str1));
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_LT_IN_ATTRIBUTE:
        return QStringLiteral("egy elem nyitó címkéje hibás");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("a szöveg nem szabályos UTF-8, a fájl fejében meg kell adni a kódolását")
               + (e.str1 ? QStringLiteral(" (bájtok: %1)").arg(str(e.str1).remove(QStringLiteral("Bytes:")).trimmed()) : QString());
    case XML_ERR_UNSUPPORTED_ENCODING:
        return QStringLiteral("ismeretlen kódolás: %1").arg(str(e.str1));
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return QStringLiteral("nem definiált entitás: &%1;").arg(str(e.str1));
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return QStringLiteral("hibás attribútum");
    default:
        if (entity_fault(e.code))
            return QStringLiteral("entitásra hivatkozik vagy entitást deklarál, ezt a program nem olvassa be (a libxml2 %1. számú hibája)")
                .arg(e.code);
        return QStringLiteral("nem szabályos XML (a libxml2 %1. számú hibája)").arg(e.code);
    }
}


// The attributes of each start tag, counted in the bytes before the parser sees them: the
// parser takes a whole start tag at once and compares each attribute with all before it, so
// a tag of a million attributes would cost it minutes before the reader could refuse it.
// Comments, CDATA sections, instructions and end tags hold none. The guard passes over every
// byte of the file ahead of the parser, so it touches only the bytes that can change what it
// looks for; the line and column of a refused tag are worked out once it is refused.
class attribute_guard {
public:
    explicit attribute_guard(int max) : max_(max) {}
    // False at the first start tag with more attributes than the bound.
    bool feed(const char* p, qsizetype n)
    {
        qsizetype i = 0;
        while (i < n) {
            switch (state_) {
            case text:
            case quoted:
            case other: {
                // Between tags only the next '<' matters, in a quoted value only its quote and in
                // an end tag only its '>'.
                const char until = state_ == text ? '<' : state_ == quoted ? quote_ : '>';
                const auto* at = static_cast<const char*>(std::memchr(p + i, until, size_t(n - i)));
                if (!at) {
                    i = n;
                    break;
                }
                i = qsizetype(at - p) + 1;
                state_ = state_ == text ? open : state_ == quoted ? tag : text;
                break;
            }
            case tag:
                // The name is kept for the message; the quotes, the '=' of each attribute and the
                // tag's end are all that count.
                for (;;) {
                    if (in_name_) {
                        while (i < n && kind_of(p[i]) == plain) {
                            if (name_size_ < max_name)
                                name_[name_size_++] = p[i];
                            ++i;
                        }
                    } else {
                        while (i < n && kind_of(p[i]) != counts)
                            ++i;
                    }
                    if (i == n)
                        break;
                    const char c = p[i];
                    const byte_kind k = kind_of(c);
                    if (in_name_ && (k == name_end || c == '>'))
                        in_name_ = false;
                    else if (in_name_ && name_size_ < max_name)
                        name_[name_size_++] = c;
                    ++i;
                    if (c == '"' || c == '\'') {
                        quote_ = c;
                        state_ = quoted;
                        break;
                    }
                    if (c == '=' && ++count_ > max_)
                        return refused(p, i - 1);
                    if (c == '>') {
                        state_ = text;
                        break;
                    }
                }
                break;
            default:
                step(p[i]);
                ++i;
                break;
            }
        }
        passed(p, n);
        return true;
    }
    int line() const { return line_; }
    int column() const { return column_; }
    QString name() const { return QString::fromUtf8(name_, name_size_); }

private:
    enum state_kind { text, open, tag, quoted, other, bang, comment, cdata, instruction };
    static constexpr int max_name = 80;
    // What a byte of a start tag is to the guard: part of a name, the end of one (a blank or
    // '/'), or one that counts (a quote, '=' or the tag's '>', which ends a name too).
    enum byte_kind : unsigned char { plain, name_end, counts };
    static byte_kind kind_of(char c)
    {
        static const auto kinds = [] {
            std::array<byte_kind, 256> k{};
            for (const unsigned char b : {' ', '\t', '\r', '\n', '/'})
                k[b] = name_end;
            for (const unsigned char b : {'"', '\'', '=', '>'})
                k[b] = counts;
            return k;
        }();
        return kinds[static_cast<unsigned char>(c)];
    }
    // One byte in the states met seldom: a tag's first byte, declarations, comments, CDATA
    // sections and instructions.
    void step(char c)
    {
        switch (state_) {
        case open:
            if (c == '/') {
                state_ = other;
            } else if (c == '!') {
                state_ = bang;
                bang_.clear();
            } else if (c == '?') {
                state_ = instruction;
                run_ = 0;
            } else {
                state_ = c == '>' ? text : tag;
                count_ = 0;
                name_size_ = 0;
                in_name_ = true;
                name_[name_size_++] = c;
            }
            break;
        case bang: {
            bang_ += c;
            static const QByteArray comment_start("--"), cdata_start("[CDATA[");
            run_ = 0;
            if (bang_ == comment_start)
                state_ = comment;
            else if (bang_ == cdata_start)
                state_ = cdata;
            else if (!comment_start.startsWith(bang_) && !cdata_start.startsWith(bang_))
                state_ = c == '>' ? text : other;
            break;
        }
        case comment:
        case cdata:
            if (c == (state_ == comment ? '-' : ']')) {
                ++run_;
            } else {
                if (c == '>' && run_ >= 2)
                    state_ = text;
                run_ = 0;
            }
            break;
        case instruction:
            if (c == '>' && run_ > 0)
                state_ = text;
            run_ = c == '?' ? 1 : 0;
            break;
        default:
            break;
        }
    }
    // The lines and the column after the `n` bytes of a block.
    void passed(const char* p, qsizetype n)
    {
        const char* end = p + n;
        const char* line_start = nullptr;
        for (const char* nl = p; (nl = static_cast<const char*>(std::memchr(nl, '\n', size_t(end - nl)))) != nullptr; ++nl) {
            ++line_;
            line_start = nl + 1;
        }
        column_ = line_start ? int(end - line_start) : column_ + int(n);
    }
    // The tag refused at byte `at` of the block: the place is the one after that byte.
    bool refused(const char* p, qsizetype at)
    {
        passed(p, at + 1);
        return false;
    }
    state_kind state_ = text;
    int max_;
    int count_ = 0;
    int run_ = 0;
    char quote_ = 0;
    bool in_name_ = false;
    char name_[max_name];
    int name_size_ = 0;
    QByteArray bang_;
    int line_ = 1;
    int column_ = 0;
};


QString name_text(const xmlChar* name)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(name ? name : BAD_CAST ""));
}

}  // namespace

// A document parsed aside: the parsing thread's tags and texts, in batches, for the reading
// thread.
struct aside_event {
    enum kind : unsigned char { start, start_empty, text, end, progress } what;
    int line;    // where the parser stood; for `progress`, the share read
    int column;
    int text_len;
    const xmlChar* name;  // interned for the parse
    size_t text_at;       // in the batch's texts
};

struct aside_batch {
    std::vector<aside_event> events;
    std::string texts;
};

struct aside_state {
    static constexpr size_t batch_events = 1024;
    static constexpr size_t batch_text = 64 * 1024;
    static constexpr size_t most_batches = 8;  // waiting for the reading thread
    // The parsing thread's own, read by the reading thread only once it has ended; on cache
    // lines of their own, so that the reading thread's work never slows the parser's (kept
    // apart by padding: an over-aligned object would be made by the aligned allocation, where
    // the thread checker loses track of a mutex made again at a freed one's place).
    char apart_before[64] = {};
    void* owner = nullptr;                // the stream's state, for the rare callbacks
    xmlParserCtxtPtr ctxt = nullptr;
    int max_depth = 0;
    bool root_seen = false;
    aside_batch filling;
    std::vector<const xmlChar*> path;     // its open elements
    QString stop_text;                    // a stop of its own (a document type, too deep a nesting)
    std::optional<stream_result> fault;   // a fault of its reading loop
    // What the threads share.
    char apart_shared[64] = {};
    std::mutex lock;
    std::condition_variable ready, room;
    std::deque<aside_batch> full;
    std::vector<aside_batch> spare;
    bool done = false;                 // the parsing thread has handed over its last batch
    char apart_stopped[64] = {};
    std::atomic<bool> stopped{false};  // the handler stopped the reading
    char apart_after[64] = {};

    bool halted()
    {
        if (!stopped.load(std::memory_order_relaxed) && stop_text.isEmpty())
            return false;
        xmlStopParser(ctxt);
        return true;
    }
    void hand_over(aside_event e)
    {
        if (e.what != aside_event::progress) {
            e.line = ctxt->input ? ctxt->input->line : 0;
            e.column = ctxt->input ? ctxt->input->col : 0;
        }
        filling.events.push_back(e);
        if (filling.events.size() >= batch_events || filling.texts.size() >= batch_text)
            hand_over_batch();
    }
    void hand_over_batch()
    {
        if (filling.events.empty())
            return;
        aside_batch next;
        {
            std::unique_lock<std::mutex> held(lock);
            room.wait(held, [this] { return full.size() < most_batches || stopped; });
            if (stopped) {
                filling.events.clear();
                filling.texts.clear();
                return;
            }
            full.push_back(std::move(filling));
            if (!spare.empty()) {
                next = std::move(spare.back());
                spare.pop_back();
            }
        }
        ready.notify_one();
        filling = std::move(next);
    }
};

struct xml_stream::impl {
    stream_handler& handler;
    stream_limits limits;
    xmlParserCtxtPtr ctxt = nullptr;
    std::vector<const xmlChar*> path;  // the open elements
    bool root_seen = false;
    QString stop_text;
    QString parse_error;
    int parse_error_code = 0;
    int parse_error_line = 0;
    QString error_element;  // the innermost open element when the parser met its fault
    // While a document is parsed aside: what the threads share, and where the parser stood at
    // the tag or text handed to the handler last.
    std::unique_ptr<aside_state> aside;
    int line_at = 0;
    int column_at = 0;

    // Where the parser stands (on the parsing thread, when parsing aside).
    QString parser_here() const
    {
        const int line = ctxt && ctxt->input ? ctxt->input->line : 0;
        const int column = ctxt && ctxt->input ? ctxt->input->col : 0;
        return place_text(line, column);
    }
    static QString place_text(int line, int column)
    {
        return QStringLiteral("Az XML fájl hibás a(z) %1. sor %2. oszlopában: ").arg(line).arg(column);
    }
    QString here() const { return aside ? place_text(line_at, column_at) : parser_here(); }
    void stop(const QString& text)
    {
        if (stop_text.isEmpty())
            stop_text = text.isEmpty() ? QStringLiteral("Az XML fájl olvasása megszakadt.") : text;
        if (aside) {
            {
                std::lock_guard<std::mutex> held(aside->lock);
                aside->stopped = true;
            }
            aside->room.notify_all();
        } else if (ctxt) {
            xmlStopParser(ctxt);
        }
    }
    QString open_name() const { return path.empty() ? QString() : name_text(path.back()); }
    // The innermost element open where the parser stands (on the parsing thread).
    QString parser_open_name() const
    {
        if (!aside)
            return open_name();
        return aside->path.empty() ? QString() : name_text(aside->path.back());
    }

    static void on_start(void* self, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                         int nb_attributes, int, const xmlChar** attributes)
    {
        auto* s = static_cast<impl*>(self);
        if (!s->stop_text.isEmpty())
            return;
        if (int(s->path.size()) >= s->limits.max_depth) {
            s->stop(s->parser_here() + QStringLiteral("az elemek %1 szintnél mélyebben ágyazódnak egymásba").arg(s->limits.max_depth));
            return;
        }
        s->root_seen = true;
        s->path.push_back(localname);
        // The parser calls for the start before it steps over the tag's end.
        const bool empty = s->ctxt->input && s->ctxt->input->cur && s->ctxt->input->cur[0] == '/' && s->ctxt->input->cur[1] == '>';
        s->handler.start(localname, uri, nb_attributes, attributes, empty);
    }
    static void on_end(void* self, const xmlChar* localname, const xmlChar*, const xmlChar*)
    {
        auto* s = static_cast<impl*>(self);
        if (!s->stop_text.isEmpty() || s->path.empty())
            return;
        s->handler.end(localname);
        s->path.pop_back();
    }
    static void on_characters(void* self, const xmlChar* text, int len)
    {
        auto* s = static_cast<impl*>(self);
        if (s->stop_text.isEmpty() && !s->path.empty())
            s->handler.characters(text, len);
    }

    // The same on the parsing thread, when parsing aside (the parser's user data is then the
    // aside state): each is handed over as it comes.
    static void aside_start(void* self, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                            const xmlChar**)
    {
        auto& a = *static_cast<aside_state*>(self);
        if (a.halted())
            return;
        if (int(a.path.size()) >= a.max_depth) {
            a.stop_text = static_cast<impl*>(a.owner)->parser_here()
                          + QStringLiteral("az elemek %1 szintnél mélyebben ágyazódnak egymásba").arg(a.max_depth);
            xmlStopParser(a.ctxt);
            return;
        }
        a.root_seen = true;
        a.path.push_back(localname);
        const bool empty = a.ctxt->input && a.ctxt->input->cur && a.ctxt->input->cur[0] == '/' && a.ctxt->input->cur[1] == '>';
        a.hand_over({empty ? aside_event::start_empty : aside_event::start, 0, 0, 0, localname, 0});
    }
    static void aside_end(void* self, const xmlChar* localname, const xmlChar*, const xmlChar*)
    {
        auto& a = *static_cast<aside_state*>(self);
        if (a.halted() || a.path.empty())
            return;
        a.hand_over({aside_event::end, 0, 0, 0, localname, 0});
        a.path.pop_back();
    }
    static void aside_characters(void* self, const xmlChar* text, int len)
    {
        auto& a = *static_cast<aside_state*>(self);
        if (a.halted() || a.path.empty())
            return;
        const size_t at = a.filling.texts.size();
        a.filling.texts.append(reinterpret_cast<const char*>(text), size_t(len));
        a.hand_over({aside_event::text, 0, 0, len, nullptr, at});
    }
    static void aside_doctype(void* self, const xmlChar* name, const xmlChar* id, const xmlChar* uri)
    {
        on_doctype(static_cast<aside_state*>(self)->owner, name, id, uri);
    }
    static void aside_error(void* self, xmlErrorPtr e) { on_error(static_cast<aside_state*>(self)->owner, e); }

    // A document type could declare entities (billion laughs), name an outside file (XXE) or
    // a parameter entity: the file is refused as soon as its DOCTYPE is seen, before any of
    // its declarations is read.
    static void on_doctype(void* self, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        auto* s = static_cast<impl*>(self);
        const QString text = s->parser_here() + QStringLiteral("a fájl dokumentumtípus-deklarációt (DOCTYPE) tartalmaz, ilyet a program nem olvas be");
        if (s->aside) {
            if (s->aside->stop_text.isEmpty())
                s->aside->stop_text = text;
            xmlStopParser(s->ctxt);
        } else {
            s->stop(text);
        }
    }
    static void quiet(void*, const char*, ...) {}
    static void on_error(void* self, xmlErrorPtr e)
    {
        auto* s = static_cast<impl*>(self);
        if (e == nullptr || !s->parse_error.isEmpty())
            return;
        const bool entity = entity_fault(e->code);
        if (e->level != XML_ERR_FATAL && !entity)
            return;
        s->parse_error_code = e->code;
        s->parse_error_line = e->line;
        s->error_element = s->parser_open_name();
        s->parse_error = QStringLiteral("Az XML fájl hibás a(z) %1. sor %2. oszlopában: %3").arg(e->line).arg(e->int2).arg(parse_error_text(*e));
        // A warning would let the parser go on and drop the reference from the text.
        if (entity && s->ctxt)
            xmlStopParser(s->ctxt);
    }

    // Feeds the file to the parser block by block; a fault of the loop itself (the file not
    // read on, a start tag of too many attributes) is answered. `shown` is told the share read
    // after each block.
    std::optional<stream_result> pump(QFile& file, const std::function<void(int)>& shown);
    // The parsing thread's part, when parsing aside.
    void parse_aside(QFile& file);
    // The reading thread's part: each tag and text handed over goes to the handler.
    void take_aside(const QString& shown_name);
};

namespace {

void show_share(const QString& shown_name, int percent)
{
    ui::status(QStringLiteral("XML file:") + shown_name + QStringLiteral("\r\n") + QStringLiteral(" Felolvasva: ")
                   + QStringLiteral("%1").arg(percent, 3) + u'%',
               0);
}

}  // namespace

std::optional<stream_result> xml_stream::impl::pump(QFile& file, const std::function<void(int)>& shown)
{
    const auto fault = [](stream_fault f, const QString& text, const QString& open) {
        stream_result out;
        out.fault = f;
        out.error = text;
        out.open_element = open;
        return out;
    };
    const qint64 size = file.size() - file.pos();
    int shown_percent = -1;
    QByteArray block(block_size, Qt::Uninitialized);
    qint64 done = 0;
    attribute_guard guard(limits.max_attributes);
    // Parsing aside, the handler's stop is the flag it raises (its text is the reading thread's).
    const auto halted = [this] { return aside ? aside->stopped.load() || !aside->stop_text.isEmpty() : !stop_text.isEmpty(); };
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return fault(stream_fault::read_failed, QStringLiteral("Az XML fájl nem olvasható tovább: %1 (%2)")
                                                        .arg(QDir::toNativeSeparators(file.fileName()), platform::file_error_text(file)),
                         QString());
        done += got;
        if (!guard.feed(block.constData(), got))
            return fault(stream_fault::too_many_attributes,
                         QStringLiteral("Az XML fájl hibás a(z) %1. sor %2. oszlopában: a(z) %3 elemnek több mint %4 attribútuma van")
                             .arg(guard.line())
                             .arg(guard.column())
                             .arg(guard.name())
                             .arg(limits.max_attributes),
                         parser_open_name());
        const bool last = got == 0 || done >= size;
        xmlParseChunk(ctxt, block.constData(), int(got), last ? 1 : 0);
        // Bytes the declared encoding does not define stop the conversion, and the parser
        // would take the end of what it converted for a cut file.
        if (ctxt->input && ctxt->input->buf && ctxt->input->buf->error != 0 && !halted()) {
            parse_error_code = ctxt->input->buf->error;
            error_element = parser_open_name();
            parse_error = parser_here() + QStringLiteral("a fájl olyan bájtot tartalmaz, amely a megadott kódolásban (%1) nem jelent betűt")
                                              .arg(ctxt->encoding ? name_text(ctxt->encoding) : QStringLiteral("UTF-8"));
            break;
        }
        const int percent = size > 0 ? int(qMin<qint64>(100, done * 100 / size)) : 100;
        if (percent != shown_percent) {
            shown_percent = percent;
            shown(percent);
        }
        if (last || halted() || !parse_error.isEmpty() || ctxt->disableSAX)
            break;
    }
    return std::nullopt;
}

void xml_stream::impl::parse_aside(QFile& file)
{
    // The parser's generic words and its last error are the thread's own.
    xmlSetGenericErrorFunc(nullptr, &impl::quiet);
    aside_state& a = *aside;
    // The share of a block is shown after its tags, also when the parser stopped itself in it;
    // once the handler stopped, no more.
    a.fault = pump(file, [&a](int percent) {
        if (!a.stopped.load())
            a.hand_over({aside_event::progress, percent, 0, 0, nullptr, 0});
    });
    a.hand_over_batch();
    xmlResetLastError();
    {
        std::lock_guard<std::mutex> held(a.lock);
        a.done = true;
    }
    a.ready.notify_one();
}

void xml_stream::impl::take_aside(const QString& shown_name)
{
    aside_state& a = *aside;
    for (;;) {
        aside_batch b;
        {
            std::unique_lock<std::mutex> held(a.lock);
            a.ready.wait(held, [&a] { return !a.full.empty() || a.done; });
            if (a.full.empty())
                return;
            b = std::move(a.full.front());
            a.full.pop_front();
        }
        a.room.notify_one();
        for (const aside_event& e : b.events) {
            if (!stop_text.isEmpty())
                return;  // the parsing thread was told to stop
            if (e.what == aside_event::progress) {
                show_share(shown_name, e.line);
                continue;
            }
            line_at = e.line;
            column_at = e.column;
            switch (e.what) {
            case aside_event::start:
            case aside_event::start_empty:
                path.push_back(e.name);
                handler.start(e.name, nullptr, 0, nullptr, e.what == aside_event::start_empty);
                break;
            case aside_event::text:
                if (!path.empty())
                    handler.characters(reinterpret_cast<const xmlChar*>(b.texts.data() + e.text_at), e.text_len);
                break;
            case aside_event::end:
                if (!path.empty()) {
                    handler.end(e.name);
                    path.pop_back();
                }
                break;
            case aside_event::progress:
                break;
            }
        }
        b.events.clear();
        b.texts.clear();
        std::lock_guard<std::mutex> held(a.lock);
        a.spare.push_back(std::move(b));
    }
}

xml_stream::xml_stream(stream_handler& handler, const stream_limits& limits) : d_(new impl{handler, limits, nullptr, {}, false, {}, {}, 0, 0, {}, {}, 0, 0}) {}

xml_stream::~xml_stream() = default;

void xml_stream::stop(const QString& text)
{
    d_->stop(text);
}

bool xml_stream::stopped() const
{
    return !d_->stop_text.isEmpty();
}

QString xml_stream::here() const
{
    return d_->here();
}

int xml_stream::line() const
{
    if (d_->aside)
        return d_->line_at;
    return d_->ctxt && d_->ctxt->input ? d_->ctxt->input->line : 0;
}

int xml_stream::depth() const
{
    return int(d_->path.size());
}

stream_result xml_stream::read(QFile& file, const QString& shown_name)
{
    impl& s = *d_;
    stream_result out;
    auto fault = [&](stream_fault f, const QString& text, const QString& open = QString()) {
        out.fault = f;
        out.error = text;
        out.open_element = open;
        return out;
    };
    // The parser's generic words (an encoding's failure) go to no terminal: what it found is
    // told by the reader.
    xmlSetGenericErrorFunc(nullptr, &impl::quiet);
    // ISO-8859-2 by the program's own table (the parser falls back on iconv without it).
    (void)latin2_encoding();
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = s.limits.parse_aside ? &impl::aside_start : &impl::on_start;
    sax.endElementNs = s.limits.parse_aside ? &impl::aside_end : &impl::on_end;
    sax.characters = s.limits.parse_aside ? &impl::aside_characters : &impl::on_characters;
    sax.cdataBlock = sax.characters;
    sax.serror = s.limits.parse_aside ? &impl::aside_error : &impl::on_error;
    sax.internalSubset = s.limits.parse_aside ? &impl::aside_doctype : &impl::on_doctype;
    if (s.limits.parse_aside) {
        s.aside = std::make_unique<aside_state>();
        s.aside->owner = &s;
        s.aside->max_depth = s.limits.max_depth;
    }
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(
        xmlCreatePushParserCtxt(&sax, s.aside ? static_cast<void*>(s.aside.get()) : &s, nullptr, 0, nullptr), [](xmlParserCtxtPtr c) {
            if (c->myDoc)
                xmlFreeDoc(c->myDoc);
            c->myDoc = nullptr;
            xmlFreeParserCtxt(c);
        });
    if (!ctxt) {
        s.aside.reset();
        return fault(stream_fault::malformed, QStringLiteral("Az XML fájl olvasója nem indítható."));
    }
    s.ctxt = ctxt.get();
    if (s.aside)
        s.aside->ctxt = s.ctxt;
    // The parser also copies each error it raises into its global last error, with texts of
    // its own that stay until the next error or reset: the read tells its faults itself, so
    // nothing of it outlives the read.
    struct detach {
        impl& s;
        ~detach()
        {
            s.ctxt = nullptr;
            s.aside.reset();
            xmlResetLastError();
        }
    } detach_at_end{s};
    // What protects the reader from a hostile file: a DOCTYPE refuses the file before any of
    // its declarations is read (on_doctype), so no entity can be declared, no outside file
    // named and no parameter entity expanded; a reference to any entity but the predefined
    // ones refuses it too (on_error, warnings included). Entities are not substituted (no
    // NOENT; the predefined ones and character references are decoded all the same), no DTD
    // is loaded, nothing is fetched from the network, and the parser's own bounds on names,
    // texts and look-ahead stay on (no HUGE) under the reader's limits of depth and
    // attributes.
    xmlCtxtUseOptions(s.ctxt, XML_PARSE_NONET);

    std::optional<stream_result> looped;
    if (s.aside) {
        std::thread parsing([&s, &file] { s.parse_aside(file); });
        s.take_aside(shown_name);
        parsing.join();
        s.root_seen = s.aside->root_seen;
        // What the parser met after the handler stopped is not told.
        if (s.stop_text.isEmpty() && !s.aside->stop_text.isEmpty())
            s.stop_text = s.aside->stop_text;
        looped = std::move(s.aside->fault);
        // The places are the parser's again (none, once the read has ended).
        s.aside.reset();
    } else {
        looped = s.pump(file, [&shown_name](int percent) { show_share(shown_name, percent); });
    }
    ui::clear_status();
    if (looped && s.stop_text.isEmpty())
        return *looped;
    if (!s.stop_text.isEmpty())
        return fault(stream_fault::stopped, s.stop_text, s.open_name());
    if (s.parse_error_code == XML_ERR_COMMENT_NOT_FINISHED)
        return fault(stream_fault::unterminated_comment, msg_unterminated_comment, s.error_element);
    if (s.parse_error_code == XML_ERR_DOCUMENT_END && !s.root_seen)
        return fault(stream_fault::no_root, QStringLiteral("Az XML fájlban nincs egyetlen elem sem, csak a fejléce."));
    // The parser takes the end of a cut file for content after the document.
    // The line is the file's last, where it ends: the place to look at in the sender's copy.
    if (s.parse_error_code == XML_ERR_DOCUMENT_END && !s.path.empty())
        return fault(stream_fault::cut_off,
                     QStringLiteral("Az XML fájl csonka: a(z) %1. sorban véget ér, mielőtt a(z) %2 elem lezárulna.")
                         .arg(s.parse_error_line)
                         .arg(s.open_name()),
                     s.open_name());
    if (s.parse_error_code == XML_ERR_TAG_NAME_MISMATCH)
        return fault(stream_fault::mismatch, s.parse_error, s.error_element);
    if (!s.parse_error.isEmpty())
        return fault(stream_fault::malformed, s.parse_error, s.error_element);
    if (!s.ctxt->wellFormed)
        return fault(stream_fault::malformed, QStringLiteral("Az XML fájl hibás."), s.open_name());
    return out;
}

}  // namespace qaltin::platform::xml
