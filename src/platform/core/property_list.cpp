#include "platform/core/property_list.h"

#include "kit/base/clock.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <plist/plist.h>
#include <vector>

namespace vantrel::plist {

namespace {

// Owns a libplist node tree.
struct Node {
    plist_t p = nullptr;
    explicit Node(plist_t n = nullptr) : p(n) {}
    ~Node() {
        if (p) plist_free(p);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    plist_t release() {
        plist_t n = p;
        p = nullptr;
        return n;
    }
};

// Deep property lists from outside must not exhaust the stack.
constexpr int kMaxDepth = 512;

std::optional<QVariant> toVariant(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return QVariant(v != 0);
    }
    case PLIST_UINT: {
        // The node does not say whether it was signed; the defaults hold
        // signed values, so read it as two's complement.
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QVariant(static_cast<qint64>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return QVariant(v);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(s ? s : "", s ? qsizetype(length) : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* d = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(d ? d : "", d ? qsizetype(length) : 0));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Before the reference date the library hands back the fraction as a
        // magnitude beside a negative second count.
        const qint64 fractionMs = (sec < 0 && usec > 0) ? -(usec / 1000) : usec / 1000;
        const qint64 ms = (qint64(sec) + qint64(kReferenceDateOffset)) * 1000 + fractionMs;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return QVariant(static_cast<qint64>(v));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto v = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!v) return std::nullopt;
            list.append(std::move(*v));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return QVariant(map);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            auto v = toVariant(value, depth + 1);
            const QString k = QString::fromUtf8(key ? key : "");
            std::free(key);
            if (!v) {
                std::free(it);
                return std::nullopt;
            }
            map.insert(k, std::move(*v));
        }
        std::free(it);
        return QVariant(map);
    }
    case PLIST_NONE:
        break;
    }
    return std::nullopt;
}

// Values a property list cannot hold (invalid, null, unknown types) give nothing;
// inside a container they are left out.
plist_t fromVariant(const QVariant& value, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool: return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return plist_new_real(value.toDouble());
    case QMetaType::QString: return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime d = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay(Qt::UTC) : value.toDateTime();
        if (!d.isValid()) return nullptr;
        const qint64 ms = d.toMSecsSinceEpoch() - qint64(kReferenceDateOffset) * 1000;
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const qint64 usec = (ms - sec * 1000) * 1000;
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) return nullptr;
        return plist_new_date(int32_t(sec), int32_t(usec));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant& item : list) {
            if (plist_t n = fromVariant(item, depth + 1)) plist_array_append_item(array, n);
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (plist_t n = fromVariant(it.value(), depth + 1)) plist_dict_set_item(dict, it.key().toUtf8().constData(), n);
        }
        return dict;
    }
    default: return nullptr;
    }
}

// libplist builds and frees its trees recursively and copies a shared
// object once per reference, so a small hostile file could overflow the
// stack or expand into millions of nodes. Both shapes are measured first,
// without recursion, and refused.
constexpr qint64 kMaxNodes = 1000000;

quint64 bigEndian(const uchar* at, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | at[i];
    return value;
}

bool binaryWithinLimits(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    if (size < 8 + 32) return false;
    const uchar* trailer = data + size - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objects = bigEndian(trailer + 8, 8);
    const quint64 top = bigEndian(trailer + 16, 8);
    const quint64 table = bigEndian(trailer + 24, 8);
    const quint64 end = size - 32;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    if (objects == 0 || objects > end || top >= objects || table > end || objects > (end - table) / quint64(offsetSize))
        return false;

    struct Visit {
        quint64 object;
        int depth;
    };
    std::vector<Visit> pending{{top, 0}};
    qint64 visited = 0;
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.depth > kMaxDepth || ++visited > kMaxNodes) return false;
        const quint64 offset = bigEndian(data + table + visit.object * quint64(offsetSize), offsetSize);
        if (offset >= end) return false;
        const uchar marker = data[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) continue;
        quint64 count = marker & 0x0F;
        quint64 at = offset + 1;
        if (count == 0x0F) {
            if (at >= end || (data[at] >> 4) != 0x1) return false;
            const int width = 1 << (data[at] & 0x0F);
            if (width > 8 || at + 1 + quint64(width) > end) return false;
            count = bigEndian(data + at + 1, width);
            at += 1 + quint64(width);
        }
        const quint64 refs = type == 0xD ? 2 * count : count;
        if (count > end || refs > (end - at) / quint64(refSize)) return false;
        for (quint64 i = 0; i < refs; ++i) {
            const quint64 ref = bigEndian(data + at + i * quint64(refSize), refSize);
            // Every reference becomes a node of its own, even when shared.
            if (ref >= objects || visited + qint64(pending.size()) >= kMaxNodes) return false;
            pending.push_back({ref, visit.depth + 1});
        }
    }
    return true;
}

// Open containers counted tag by tag; empty ones ("<array/>") open nothing.
bool xmlWithinLimits(const QByteArray& bytes) {
    int depth = 0;
    qsizetype at = 0;
    while ((at = bytes.indexOf('<', at)) >= 0) {
        const qsizetype close = bytes.indexOf('>', at);
        if (close < 0) break;
        const QByteArrayView tag(bytes.constData() + at + 1, close - at - 1);
        at = close + 1;
        if (tag.endsWith('/')) continue;
        if (tag.startsWith("/array") || tag.startsWith("/dict")) {
            --depth;
        } else if (tag.startsWith("array") || tag.startsWith("dict")) {
            if (++depth > kMaxDepth) return false;
        }
    }
    return true;
}

} // namespace

std::optional<QVariant> parse(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) return std::nullopt;
    Node root;
    const auto length = uint32_t(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        if (!binaryWithinLimits(bytes)) return std::nullopt;
        plist_from_bin(bytes.constData(), length, &root.p);
    } else {
        // Only hand text that looks like XML to the XML reader.
        const QByteArray head = bytes.left(64).trimmed();
        if (!head.startsWith('<') || !xmlWithinLimits(bytes)) return std::nullopt;
        plist_from_xml(bytes.constData(), length, &root.p);
    }
    if (!root.p) return std::nullopt;
    return toVariant(root.p, 0);
}

QByteArray toBinary(const QVariant& value) {
    Node root(fromVariant(value, 0));
    if (!root.p) return {};
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.p, &out, &length);
    QByteArray bytes(out, qsizetype(length));
    if (out) plist_to_bin_free(out);
    return bytes;
}

QByteArray toXml(const QVariant& value) {
    Node root(fromVariant(value, 0));
    if (!root.p) return {};
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.p, &out, &length);
    QByteArray bytes(out, qsizetype(length));
    if (out) plist_to_xml_free(out);
    return bytes;
}

} // namespace vantrel::plist
