#pragma once

#include "kit/base/result.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

// JSON for design-token files: keeps member order, repeated names and each number's written text.
class OrderedJSON {
public:
    enum class Kind { object, array, string, number, boolean, null };
    using Member = std::pair<QString, OrderedJSON>;

    struct ParseError {
        QString message;
        bool operator==(const ParseError& o) const { return message == o.message; }
    };

    // Deeper nesting than this is refused rather than read on an ever-growing stack.
    static constexpr int kMaxDepth = 512;

    OrderedJSON() = default; // null
    static OrderedJSON object(std::vector<Member> members);
    static OrderedJSON array(std::vector<OrderedJSON> elements);
    static OrderedJSON string(QString text);
    static OrderedJSON number(QString text);
    static OrderedJSON boolean(bool value);
    static OrderedJSON null() { return {}; }

    Kind kind() const { return m_kind; }
    const std::vector<Member>& members() const;
    const std::vector<OrderedJSON>& elements() const;
    // The decoded string, or a number's written text.
    const QString& scalarText() const;
    bool boolValue() const { return m_bool; }

    static Result<OrderedJSON, ParseError> parse(const QString& text);
    QString text(int level = 0) const;
    static QString quoted(const QString& s);
    std::optional<OrderedJSON> value(const QString& key) const;
    std::optional<double> doubleValue() const;

    bool operator==(const OrderedJSON& o) const { return text() == o.text(); }
    bool operator!=(const OrderedJSON& o) const { return !(*this == o); }

private:
    Kind m_kind = Kind::null;
    bool m_bool = false;
    std::shared_ptr<const QString> m_text;
    std::shared_ptr<const std::vector<Member>> m_members;
    std::shared_ptr<const std::vector<OrderedJSON>> m_elements;
};

std::size_t qHash(const OrderedJSON& v, std::size_t seed = 0);

// Whole-text C-locale float reading (decimal, hex float, inf, nan); none on leading space or leftovers.
std::optional<double> readCDouble(const QString& text);

} // namespace vantrel
