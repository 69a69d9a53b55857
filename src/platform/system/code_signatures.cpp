#include "platform/system/code_signatures.h"

#include <QDir>
#include <QFileInfo>

#include "kit/base/json.h"
#include "platform/core/places.h"

namespace vantrel {

namespace {

QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

} // namespace

SimCodeSignatures::SimCodeSignatures(const nlohmann::json& section, const Places* places) {
    if (!section.is_object()) return;
    for (const auto& [key, value] : section.items()) {
        if (!value.is_object()) continue;
        CodeSignature signature;
        json::read(value, "platformIdentifier", signature.platformIdentifier);
        json::read(value, "teamIdentifier", signature.teamIdentifier);
        const QString macPath = QString::fromStdString(key);
        m_signatures.insert(canonical(places ? places->resolveMacPath(macPath) : macPath), signature);
    }
}

std::optional<CodeSignature> SimCodeSignatures::signingInformation(const QString& path) const {
    const auto it = m_signatures.constFind(canonical(path));
    if (it == m_signatures.constEnd()) return std::nullopt;
    return it.value();
}

} // namespace vantrel
