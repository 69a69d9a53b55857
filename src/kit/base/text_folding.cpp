#include "kit/base/text_folding.h"

namespace vantrel {

QString foldForSearch(const QString& text) {
    // Plain ASCII needs no decomposition: the common case for file names.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) continue;
        out.append(c);
    }
    return out.toCaseFolded().toLower().normalized(QString::NormalizationForm_C);
}

} // namespace vantrel
