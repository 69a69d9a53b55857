#include "platform/pasteboard/x11_pasteboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <map>
#include <poll.h>
#include <xcb/xcb.h>

namespace vantrel {

namespace {

constexpr int kTargetTimeoutMs = 2000;
constexpr char kPasswordHint[] = "x-kde-passwordManagerHint";
constexpr char kConcealed[] = "org.nspasteboard.ConcealedType";

const std::map<QString, QString>& targetToType() {
    static const std::map<QString, QString> map{
        {QStringLiteral("UTF8_STRING"), QString::fromLatin1(pasteboard_types::kPlainText)},
        {QStringLiteral("text/html"), QString::fromLatin1(pasteboard_types::kHTML)},
        {QStringLiteral("text/rtf"), QString::fromLatin1(pasteboard_types::kRTF)},
        {QStringLiteral("text/uri-list"), QString::fromLatin1(pasteboard_types::kFileURL)},
        {QStringLiteral("image/png"), QString::fromLatin1(pasteboard_types::kPNG)},
        {QStringLiteral("image/jpeg"), QString::fromLatin1(pasteboard_types::kJPEG)},
        {QStringLiteral("image/tiff"), QString::fromLatin1(pasteboard_types::kTIFF)},
    };
    return map;
}

// Private markers travel under their own names: reverse-DNS, no slash.
bool isMarkerName(const QString& name) {
    return name.contains(u'.') && !name.contains(u'/') && !name.contains(u' ') && name.size() < 256;
}

} // namespace

// One X connection of the reader's own, used by one worker at a time.
struct X11Pasteboard::Reader {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0, targets = 0, incr = 0, property = 0;
    std::map<QString, xcb_atom_t> atoms;

    ~Reader() {
        if (connection) xcb_disconnect(connection);
    }

    bool open() {
        if (connection) return !xcb_connection_has_error(connection);
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return false;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        if (!screen) return false;
        window = xcb_generate_id(connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        clipboard = atom("CLIPBOARD");
        targets = atom("TARGETS");
        incr = atom("INCR");
        property = atom("VANTREL_SELECTION");
        return clipboard && targets && incr && property;
    }

    xcb_atom_t atom(const QString& name) {
        if (auto it = atoms.find(name); it != atoms.end()) return it->second;
        const QByteArray bytes = name.toUtf8();
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(bytes.size()), bytes.constData()), nullptr);
        xcb_atom_t value = reply ? reply->atom : 0;
        free(reply);
        atoms[name] = value;
        return value;
    }

    QString atomName(xcb_atom_t value) {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, value), nullptr);
        if (!reply) return {};
        QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        free(reply);
        atoms[name] = value;
        return name;
    }

    // Waits for an event the predicate accepts; false after the timeout.
    template <class Accept>
    xcb_generic_event_t* waitFor(int timeoutMs, Accept accept) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if (accept(event)) return event;
                free(event);
            }
            if (xcb_connection_has_error(connection)) return nullptr;
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0) return nullptr;
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }

    // The selection converted to `target`; stops after `limit` + 1 bytes.
    std::optional<QByteArray> convert(xcb_atom_t target, std::int64_t limit, xcb_atom_t* typeOut = nullptr) {
        xcb_delete_property(connection, window, property);
        xcb_convert_selection(connection, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection);
        xcb_generic_event_t* event = waitFor(kTargetTimeoutMs, [](xcb_generic_event_t* e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        });
        if (!event) return std::nullopt;
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        const bool refused = notify->property == XCB_NONE;
        free(event);
        if (refused) return std::nullopt;

        QByteArray out;
        xcb_atom_t type = 0;
        bool isIncr = false;
        if (!readProperty(false, limit, out, type, isIncr)) return std::nullopt;
        if (typeOut) *typeOut = type;
        if (!isIncr) {
            xcb_delete_property(connection, window, property);
            xcb_flush(connection);
            return out;
        }
        // Incremental transfer: deleting the property asks for each next chunk.
        out.clear();
        xcb_delete_property(connection, window, property);
        xcb_flush(connection);
        for (;;) {
            xcb_generic_event_t* chunk = waitFor(kTargetTimeoutMs, [this](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!chunk) return std::nullopt;
            free(chunk);
            QByteArray part;
            xcb_atom_t partType = 0;
            bool dummy = false;
            if (!readProperty(true, limit - out.size(), part, partType, dummy)) return std::nullopt;
            xcb_flush(connection);
            if (part.isEmpty()) break;
            out += part;
            if (limit >= 0 && out.size() > limit) break; // enough to say "too large"
        }
        if (typeOut) *typeOut = type;
        return out;
    }

    bool readProperty(bool remove, std::int64_t limit, QByteArray& out, xcb_atom_t& type, bool& isIncr) {
        std::uint32_t offset = 0; // in 32-bit units
        const std::uint32_t chunkUnits = 1u << 18; // 1 MiB a request
        for (;;) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, chunkUnits),
                nullptr);
            if (!reply) return false;
            type = reply->type;
            if (reply->type == incr) {
                isIncr = true;
                free(reply);
                return true;
            }
            const int length = xcb_get_property_value_length(reply);
            out.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
            const std::uint32_t after = reply->bytes_after;
            free(reply);
            offset += std::uint32_t(length / 4);
            if (after == 0 || length == 0) break;
            if (limit >= 0 && out.size() > limit) break;
        }
        if (remove) xcb_delete_property(connection, window, property);
        return true;
    }

    std::vector<QString> targetNames() {
        std::vector<QString> names;
        xcb_atom_t type = 0;
        auto bytes = convert(targets, 1 << 20, &type);
        if (!bytes) return names;
        const auto* list = reinterpret_cast<const xcb_atom_t*>(bytes->constData());
        const int count = int(bytes->size() / int(sizeof(xcb_atom_t)));
        for (int i = 0; i < count; ++i) {
            QString name = atomName(list[i]);
            if (!name.isEmpty()) names.push_back(name);
        }
        return names;
    }
};

X11Pasteboard::X11Pasteboard() : m_reader(std::make_unique<Reader>()) {
    // Without a GUI application (a benchmark, a tool) there is no QClipboard: reads still work.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        QObject::connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) ++m_count;
        });
    }
}

X11Pasteboard::~X11Pasteboard() = default;

QString X11Pasteboard::targetForType(const QString& type) {
    for (const auto& [target, mapped] : targetToType())
        if (mapped == type) return target;
    return type;
}

std::optional<QString> X11Pasteboard::typeForTarget(const QString& target) {
    if (auto it = targetToType().find(target); it != targetToType().end()) return it->second;
    if (isMarkerName(target)) return target;
    return std::nullopt;
}

QStringList X11Pasteboard::types() {
    std::lock_guard lock(m_readMutex);
    QStringList out;
    if (!m_reader->open()) return out;
    bool hint = false;
    for (const QString& name : m_reader->targetNames()) {
        if (name == QLatin1String(kPasswordHint)) hint = true;
        if (auto type = typeForTarget(name); type && !out.contains(*type)) out << *type;
    }
    if (hint) {
        auto value = m_reader->convert(m_reader->atom(QString::fromLatin1(kPasswordHint)), 64);
        if (value && value->trimmed() == "secret" && !out.contains(QLatin1String(kConcealed)))
            out << QString::fromLatin1(kConcealed);
    }
    return out;
}

std::optional<QByteArray> X11Pasteboard::data(const QString& type, std::int64_t limit) {
    std::lock_guard lock(m_readMutex);
    if (!m_reader->open()) return std::nullopt;
    return m_reader->convert(m_reader->atom(targetForType(type)), limit);
}

std::vector<QString> X11Pasteboard::filePaths() {
    std::vector<QString> out;
    auto bytes = data(QString::fromLatin1(pasteboard_types::kFileURL), 16 << 20);
    if (!bytes) return out;
    for (const QByteArray& line : bytes->split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        QUrl url(QString::fromUtf8(trimmed));
        if (url.isLocalFile()) out.push_back(url.toLocalFile());
    }
    return out;
}

std::optional<std::int64_t> X11Pasteboard::write(const std::vector<PasteboardItemData>& items) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return std::nullopt;
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    QStringList texts;
    bool first = true;
    for (const auto& item : items) {
        for (const auto& entry : item) {
            if (entry.type == QLatin1String(pasteboard_types::kFileURL)) {
                urls << QUrl(QString::fromUtf8(entry.data));
            } else if (entry.type == QLatin1String(pasteboard_types::kPlainText)) {
                texts << QString::fromUtf8(entry.data);
            } else if (first) {
                // One X selection holds one item: the rest of the first item's types ride along.
                mime->setData(targetForType(entry.type), entry.data);
            }
        }
        first = false;
    }
    if (!urls.isEmpty()) mime->setUrls(urls);
    if (!texts.isEmpty()) mime->setText(texts.join(u'\n'));
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) return std::nullopt;
    return m_count.load();
}

} // namespace vantrel
