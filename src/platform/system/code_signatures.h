#pragma once

#include <QHash>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

class Places;

// What an item's code signature says about who made it.
struct CodeSignature {
    std::optional<qint64> platformIdentifier; // non-zero: part of the operating system
    std::optional<QString> teamIdentifier;
};

// The system's static code-signing information of items on disk.
class CodeSignatures {
public:
    virtual ~CodeSignatures() = default;
    // Nothing when the item is not signed or cannot be read.
    virtual std::optional<CodeSignature> signingInformation(const QString& path) const = 0;
};

// Signatures listed by the simulated Mac's scenario section
// {"<Mac path>": {"platformIdentifier": 14, "teamIdentifier": "ABCDE12345"}}.
class SimCodeSignatures final : public CodeSignatures {
public:
    // `places` maps the Mac paths to folders here; when absent, paths are
    // taken as they are.
    SimCodeSignatures(const nlohmann::json& section, const Places* places = nullptr);

    std::optional<CodeSignature> signingInformation(const QString& path) const override;

private:
    QHash<QString, CodeSignature> m_signatures;
};

} // namespace vantrel
