#pragma once

#include "model/shortcuts/shortcut_stores.h"
#include "tools/color_picker/model/color_history.h"
#include "tools/color_picker/model/palette_library.h"
#include "tools/color_picker/picking/color_picker_settings.h"
#include "tools/color_picker/picking/contrast_state.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vantrel {

class HotKey;
class HotKeyRegistry;
class MainLoop;
class PickSession;
class PickSurfaces;
struct PickSessionPick;
struct PickSessionOutcome;
class ShortcutRegistry;
struct Platform;

enum class ColorShortcut { pick = 0, pickToPalette = 1, pickSeveral = 2, floatingPalette = 3 };
inline constexpr std::array<ColorShortcut, 4> kColorShortcuts{ColorShortcut::pick, ColorShortcut::pickToPalette,
                                                              ColorShortcut::pickSeveral, ColorShortcut::floatingPalette};
QString ownerName(ColorShortcut shortcut);

enum class PickMode { copy, toPalette, multiple };

// The copy confirmation beside the pointer.
class CopyToastView {
public:
    virtual ~CopyToastView() = default;
    virtual void show(const QString& value, const std::optional<ColorValue>& color, const QString& title, bool failed,
                      QPointF at) = 0;
};

// The colour picker's one store: settings, recent colours, palettes, the editor's colour and the
// four global shortcuts. Main thread only.
class ColorPickerStore final : public QObject, public FixedShortcutStore {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstHotKeyLabel = 20;

    struct Dependencies {
        Platform* platform = nullptr; // pasteboard, pointer, permissions, user defaults
        MainLoop* loop = nullptr;
        QString folder;               // the colour tool's own folder
        HotKeyRegistry* hotKeys = nullptr;
        ShortcutRegistry* owners = nullptr;
        bool heldBack = false;        // the tool is held back in this build
    };

    explicit ColorPickerStore(Dependencies deps, QObject* parent = nullptr);
    ~ColorPickerStore() override;

    // The store of this run, while there is one.
    static ColorPickerStore* current();

    const ColorPickerSettings& settings() const { return m_settings; }
    // Saves and applies, equal or not.
    void setSettings(const ColorPickerSettings& settings);

    ColorHistory& history() { return *m_history; }
    PaletteLibrary& library() { return *m_library; }
    bool isHeldBack() const { return m_heldBack; }

    const ColorValue& editorColor() const { return m_editorColor; }
    const ColorOrigin& editorOrigin() const { return m_editorOrigin; }
    void setEditor(const ColorValue& color, const ColorOrigin& origin);
    const ColorValue& shadeSeed() const { return m_shadeSeed; }
    void setShadeSeed(const ColorValue& color);
    const std::optional<QString>& imageToPick() const { return m_imageToPick; }
    void setImageToPick(const std::optional<QString>& path);
    const std::optional<ColorPickerSection>& requestedSection() const { return m_requestedSection; }
    void setRequestedSection(const std::optional<ColorPickerSection>& section);
    bool hasPermission() const { return m_hasPermission; }
    void refreshPermission();
    const std::map<ColorShortcut, QString>& shortcutProblems() const { return m_shortcutProblems; }
    bool isPicking() const { return m_isPicking; }
    bool isFloatingPaletteVisible() const { return m_floatingVisible; }
    void setFloatingPaletteVisible(bool visible);
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(const std::optional<QString>& problem);
    std::int64_t generation() const { return m_generation; }
    // The contrast checker's colours, kept for the run.
    ContrastState& contrast() { return m_contrast; }

    std::function<void()> openPage;
    // The floating palette, once it is built: shows or hides it, or follows the pin setting.
    std::function<void(bool show)> showFloatingPalette;
    std::function<void(bool pinned)> floatingPinnedChanged;

    // The windows of a loupe pick, made by the app's panels; without them every pick uses the sampler.
    std::function<std::unique_ptr<PickSurfaces>()> makePickSurfaces;
    // Our own panels a capture leaves out (toast, floating palette); window numbers above 0.
    std::function<std::set<std::uint32_t>()> ownPanelWindows;
    // Where captures cannot leave single windows out: hides our panels for the capture, then back.
    std::function<void(bool withdrawn)> withdrawOwnPanels;
    // True while another screen-covering overlay of the app is up.
    std::function<bool()> otherOverlayActive;
    PickSession* session() const { return m_session.get(); }

    void setToast(std::unique_ptr<CopyToastView> toast);
    CopyToastView* toast() const { return m_toast.get(); }

    void registerShortcuts();
    void suspendShortcuts() override;
    const HotKey* hotKey(ColorShortcut shortcut) const;

    // Starts a pick; the completion, when given, receives the colour or none. Held back: none at once.
    void startPick(PickMode mode, bool fromAppWindow, std::function<void(std::optional<ColorValue>)> completion = {});
    // The one copy of a single colour: render, pasteboard, history, toast.
    void copyColor(const ColorValue& color, const std::optional<FormatChoice>& format = std::nullopt,
                   const std::optional<QString>& name = std::nullopt, const std::optional<ColorOrigin>& origin = std::nullopt);
    // A composed text (a palette, all shades); true when the pasteboard took it.
    bool copyToClipboard(const QString& text, const QString& label, const std::optional<ColorValue>& color);
    void openInEditor(const ColorValue& color, const ColorOrigin& origin);
    // The pasteboard write alone, for callers that record and confirm on their own.
    bool copySilently(const QString& text) { return writeToPasteboard(text); }
    // The clipboard failure every copy of the tool reports: the problem text and the failed toast.
    void reportClipboardFailure() { showFailedToast(); }
    QPointF pointerLocation() const { return pointer(); }
    void clearHistory();

    // FixedShortcutStore: slots are the shortcuts' raw values.
    std::optional<KeyCombo> shortcut(int slot) const override;
    void setShortcut(int slot, const std::optional<KeyCombo>& combo, bool cleared) override;
    std::optional<QString> shortcutProblem(int slot) const override;
    void unregisterHotKey(int slot) override;

    static ColorOrigin typedOrigin();
    static QString clipboardProblem();

Q_SIGNALS:
    void changed();

private:
    // What a pick started by startPick does with the sampler's colour; the sampler loop of a multi-pick.
    void runSampler(PickMode mode, bool fromAppWindow, std::function<void(std::optional<ColorValue>)> completion,
                    FormatChoice format, std::int64_t generation, int taken);
    void finishPick();
    void runLoupe(PickMode mode, bool fromAppWindow, std::function<void(std::optional<ColorValue>)> completion,
                  FormatChoice format, std::int64_t generation);
    void handleOutcome(PickMode mode, std::function<void(std::optional<ColorValue>)> completion, std::int64_t generation,
                       PickSessionOutcome outcome);
    void captureFailed(const QString& reason, PickMode mode, bool fromAppWindow,
                       std::function<void(std::optional<ColorValue>)> completion, FormatChoice format, std::int64_t generation);
    void recordMultiPick(const PickSessionPick& pick);
    void undoMultiPick();
    QString displaySignature() const;
    // The new swatch's id and its palette's.
    std::pair<QUuid, QUuid> addToActivePalette(const ColorValue& color);
    void record(const ColorValue& color, const ColorOrigin& origin);

    static std::optional<KeyCombo> comboOf(const ColorPickerSettings& s, ColorShortcut shortcut);
    void shortcutAction(ColorShortcut shortcut);
    bool writeToPasteboard(const QString& text);
    QPointF pointer() const;
    void showFailedToast();

    Platform& m_platform;
    MainLoop& m_loop;
    bool m_heldBack = false;
    ShortcutRegistry* m_owners = nullptr;
    std::unique_ptr<ColorHistory> m_history;
    std::unique_ptr<PaletteLibrary> m_library;
    ColorPickerSettings m_settings;
    ColorValue m_editorColor;
    ColorOrigin m_editorOrigin;
    ColorValue m_shadeSeed;
    std::optional<QString> m_imageToPick;
    std::optional<ColorPickerSection> m_requestedSection;
    bool m_hasPermission = false;
    std::map<ColorShortcut, QString> m_shortcutProblems;
    bool m_isPicking = false;
    bool m_floatingVisible = false;
    std::optional<QString> m_problem;
    ContrastState m_contrast;
    std::map<ColorShortcut, std::unique_ptr<HotKey>> m_hotKeys;
    std::unique_ptr<CopyToastView> m_toast;
    std::int64_t m_generation = 0;
    std::unique_ptr<PickSession> m_session;
    struct MultiPickEntry {
        ColorValue color;
        FormatChoice format;
        std::optional<QUuid> swatchID;
        std::optional<QUuid> entryID;
        QUuid paletteID;
    };
    std::vector<MultiPickEntry> m_multiPicks;
    bool m_paletteHiddenForPick = false;
    // The app in front when a pick that did not start in our own windows began.
    std::optional<std::int32_t> m_previousApp;
    std::shared_ptr<ColorPickerStore*> m_alive;
};

// A new swatch's default name: the colour's descriptive name in title case, without the opacity note.
QString suggestedSwatchName(const ColorValue& color);

} // namespace vantrel
