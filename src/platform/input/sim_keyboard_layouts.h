#pragma once

#include "platform/input/keyboard_layouts.h"

#include <QHash>
#include <QMap>
#include <map>
#include <mutex>

namespace vantrel {

class MainLoop;

// Three built-in layouts: US (ANSI), British (ISO) and German (ISO, with dead
// keys). Thread-safe: taps translate keys on their own threads.
class SimKeyboardLayouts final : public KeyboardLayouts {
public:
    static constexpr const char* kUS = "com.apple.keylayout.US";
    static constexpr const char* kBritish = "com.apple.keylayout.British";
    static constexpr const char* kGerman = "com.apple.keylayout.German";

    explicit SimKeyboardLayouts(MainLoop& loop, const QString& initial = kUS);

    QString currentInputSourceID() const override;
    QStringList inputSourceIDs() const override;
    bool selectInputSource(const QString& id) override;
    std::optional<QString> translate(std::uint16_t keyCode, KeyAction action, std::uint32_t modifierState,
                                     std::uint32_t& deadKeyState) const override;
    int addInputSourceObserver(std::function<void()> observer) override;
    void removeInputSourceObserver(int token) override;

    // Test control: a current source with no key-layout data (input methods).
    void setLayoutDataMissing(bool missing);

    struct Key {
        // Levels: none, shift, option, shift-option. A leading '\x01' marks a dead key.
        QString levels[4];
    };
    struct Layout {
        QString id;
        std::map<std::uint16_t, Key> keys;
        // Dead key accent + base letter -> composed character.
        QHash<QString, QString> compositions;
    };

private:
    MainLoop& m_loop;
    mutable std::mutex m_mutex;
    QMap<QString, Layout> m_layouts;
    QString m_current;
    bool m_dataMissing = false;
    int m_nextToken = 1;
    std::map<int, std::function<void()>> m_observers;
};

} // namespace vantrel
