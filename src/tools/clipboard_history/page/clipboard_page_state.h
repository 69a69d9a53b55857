#pragma once

// The clipboard page's state and the texts its header and sections compute
// from the store.

#include "tools/clipboard_history/engine/clip_records.h"
#include "tools/clipboard_history/engine/clip_search.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <optional>

namespace vantrel {

class UserDefaults;

enum class ClipboardPageSection : std::uint8_t { overview, pinboards, privacy, settings };
inline constexpr ClipboardPageSection kClipboardPageSections[] = {
    ClipboardPageSection::overview, ClipboardPageSection::pinboards, ClipboardPageSection::privacy,
    ClipboardPageSection::settings};
QString rawValue(ClipboardPageSection section);
std::optional<ClipboardPageSection> clipboardPageSectionFromRaw(const QString& raw);
QString title(ClipboardPageSection section);

// The section survives restarts; the sample search only the run.
class ClipboardPageState final : public QObject {
    Q_OBJECT
public:
    static constexpr char kDefaultsKey[] = "page.section.clipboardHistory";
    explicit ClipboardPageState(UserDefaults* defaults, QObject* parent = nullptr);

    ClipboardPageSection section() const { return m_section; }
    void setSection(ClipboardPageSection section);
    QString sampleQuery;
    ClipSearch::Filter sampleFilter = ClipSearch::Filter::all;

Q_SIGNALS:
    void changed();

private:
    UserDefaults* m_defaults;
    ClipboardPageSection m_section = ClipboardPageSection::overview;
};

namespace ClipboardPageText {
// "Off", "Paused", "Paused until 14:15", "On · 1,204 items".
QString status(const ClipboardSettings& settings, qsizetype itemCount, const QDateTime& now, const QLocale& locale);
// "No age limit", "A day", …, "14 days".
QString retention(std::int64_t maxAgeDays);
// "Empty", "1 item", "1,204 items".
QString pinboardCount(qsizetype count, const QLocale& locale);
// Title and message of the delete confirmation.
std::pair<QString, QString> deletePinboard(const QString& name, qsizetype count);
// A byte count in decimal units, never a word ("0 bytes", "524.3 MB").
QString bytes(std::int64_t count, const QLocale& locale);
// "Saved items" tile: value, title, detail.
struct Tile {
    QString value;
    QString title;
    QString detail;
};
Tile savedItems(bool loaded, const std::vector<ClipItem>& items, qsizetype pinboards, const QLocale& locale);
Tile storage(const std::vector<ClipItem>& items, const ClipboardSettings& settings, const QLocale& locale);
} // namespace ClipboardPageText

} // namespace vantrel
