#include "tools/color_picker/picking/color_picker_store.h"

#include "kit/base/main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/services/windows/overlay_window_registry.h"
#include "platform/capture/color_sampler.h"
#include "platform/displays/display_server.h"
#include "tools/color_picker/picking/pick_session.h"
#include "platform/input/pointer_monitor.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/permissions/system_permissions.h"
#include "platform/platform.h"
#include "platform/windows/window_server.h"
#include "platform/windows/workspace.h"
#include "tools/color_picker/picking/system_sampler.h"

#include <QStringList>

namespace vantrel {
namespace {

ColorPickerStore* g_current = nullptr;

const ColorValue kStartColor{RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1};

bool sameColor(const ColorValue& a, const ColorValue& b) { return a == b; }

} // namespace

QString ownerName(ColorShortcut shortcut) {
    switch (shortcut) {
    case ColorShortcut::pick: return QStringLiteral("Color Picker");
    case ColorShortcut::pickToPalette: return QStringLiteral("Color Picker (add to palette)");
    case ColorShortcut::pickSeveral: return QStringLiteral("Color Picker (several colours)");
    case ColorShortcut::floatingPalette: return QStringLiteral("Color Picker floating palette");
    }
    return {};
}

ColorOrigin ColorPickerStore::typedOrigin() { return {ColorOrigin::Kind::typed, std::nullopt, true, std::nullopt}; }

QString ColorPickerStore::clipboardProblem() {
    return QStringLiteral("The clipboard didn't accept the colour. Nothing was copied, and it wasn't added to History.");
}

ColorPickerStore* ColorPickerStore::current() { return g_current; }

ColorPickerStore::ColorPickerStore(Dependencies deps, QObject* parent)
    : QObject(parent), m_platform(*deps.platform), m_loop(*deps.loop), m_heldBack(deps.heldBack), m_owners(deps.owners),
      m_alive(std::make_shared<ColorPickerStore*>(this)) {
    m_history = std::make_unique<ColorHistory>(deps.folder, m_loop.clock());
    m_history->load();
    m_library = std::make_unique<PaletteLibrary>(deps.folder, m_loop.clock());
    m_library->load();
    m_editorColor = kStartColor;
    m_editorOrigin = typedOrigin();
    m_shadeSeed = kStartColor;
    m_hasPermission = m_platform.permissions && m_platform.permissions->preflightScreenCapture();
    if (m_platform.defaults)
        m_settings = ColorPickerSettings::load(*m_platform.defaults);
    if (!m_history->entries().empty()) {
        m_editorColor = m_history->entries().front().color;
        m_editorOrigin = m_history->entries().front().origin;
    }
    if (deps.hotKeys)
        for (ColorShortcut s : kColorShortcuts)
            m_hotKeys[s] = std::make_unique<HotKey>(*deps.hotKeys, kFirstHotKeyLabel + static_cast<std::uint32_t>(s));
    g_current = this;
    if (m_owners) {
        std::weak_ptr<ColorPickerStore*> alive = m_alive;
        for (ColorShortcut s : kColorShortcuts)
            m_owners->addOwner(ownerName(s), [alive, s]() -> std::optional<KeyCombo> {
                auto store = alive.lock();
                return store ? comboOf((*store)->m_settings, s) : std::nullopt;
            });
    }
    connect(m_history.get(), &ColorHistory::entriesChanged, this, &ColorPickerStore::changed);
    connect(m_library.get(), &PaletteLibrary::palettesChanged, this, &ColorPickerStore::changed);
    connect(m_library.get(), &PaletteLibrary::activeIDChanged, this, &ColorPickerStore::changed);
    // Registered just after start-up, not inside it.
    std::weak_ptr<ColorPickerStore*> alive = m_alive;
    m_loop.post([alive] {
        if (auto store = alive.lock())
            (*store)->registerShortcuts();
    });
}

ColorPickerStore::~ColorPickerStore() {
    if (g_current == this)
        g_current = nullptr;
    m_alive.reset();
    for (auto& [s, key] : m_hotKeys)
        key->unregister();
}

std::optional<KeyCombo> ColorPickerStore::comboOf(const ColorPickerSettings& s, ColorShortcut shortcut) {
    switch (shortcut) {
    case ColorShortcut::pick: return s.shortcut;
    case ColorShortcut::pickToPalette: return s.paletteShortcut;
    case ColorShortcut::pickSeveral: return s.multiShortcut;
    case ColorShortcut::floatingPalette: return s.floatingShortcut;
    }
    return std::nullopt;
}

void ColorPickerStore::setSettings(const ColorPickerSettings& next) {
    const ColorPickerSettings before = m_settings;
    m_settings = next;
    if (!(before == next))
        Q_EMIT changed();
    if (m_platform.defaults)
        m_settings.save(*m_platform.defaults);
    bool combosChanged = false;
    for (ColorShortcut s : kColorShortcuts)
        combosChanged = combosChanged || comboOf(before, s) != comboOf(next, s);
    if (combosChanged || before.isOn != next.isOn)
        registerShortcuts();
    if (before.isOn && !next.isOn && showFloatingPalette)
        showFloatingPalette(false);
    if (before.isOn && !next.isOn && m_session)
        m_session->endEarly();
    if (before.keepsHistory && !next.keepsHistory)
        m_history->clear();
    if (next.historyLimit < before.historyLimit)
        m_history->trim(next.historyLimit);
    if (before.floatingPinned != next.floatingPinned && floatingPinnedChanged)
        floatingPinnedChanged(next.floatingPinned);
}

void ColorPickerStore::setEditor(const ColorValue& color, const ColorOrigin& origin) {
    if (sameColor(m_editorColor, color) && m_editorOrigin == origin)
        return;
    m_editorColor = color;
    m_editorOrigin = origin;
    Q_EMIT changed();
}

void ColorPickerStore::setShadeSeed(const ColorValue& color) {
    if (sameColor(m_shadeSeed, color))
        return;
    m_shadeSeed = color;
    Q_EMIT changed();
}

void ColorPickerStore::setImageToPick(const std::optional<QString>& path) {
    if (m_imageToPick == path)
        return;
    m_imageToPick = path;
    Q_EMIT changed();
}

void ColorPickerStore::setRequestedSection(const std::optional<ColorPickerSection>& section) {
    if (m_requestedSection == section)
        return;
    m_requestedSection = section;
    Q_EMIT changed();
}

void ColorPickerStore::refreshPermission() {
    const bool granted = m_platform.permissions && m_platform.permissions->preflightScreenCapture();
    if (granted == m_hasPermission)
        return;
    m_hasPermission = granted;
    Q_EMIT changed();
}

void ColorPickerStore::setFloatingPaletteVisible(bool visible) {
    if (m_floatingVisible == visible)
        return;
    m_floatingVisible = visible;
    Q_EMIT changed();
}

void ColorPickerStore::setProblem(const std::optional<QString>& problem) {
    if (m_problem == problem)
        return;
    m_problem = problem;
    Q_EMIT changed();
}

void ColorPickerStore::setToast(std::unique_ptr<CopyToastView> toast) { m_toast = std::move(toast); }

void ColorPickerStore::registerShortcuts() {
    const auto problemsBefore = m_shortcutProblems;
    for (ColorShortcut s : kColorShortcuts) {
        HotKey* key = m_hotKeys.count(s) ? m_hotKeys[s].get() : nullptr;
        const auto combo = comboOf(m_settings, s);
        if (m_heldBack || !m_settings.isOn || !combo) {
            if (key)
                key->unregister();
            m_shortcutProblems.erase(s);
            continue;
        }
        if (auto typing = combo->typingProblem()) {
            if (key)
                key->unregister();
            m_shortcutProblems[s] = *typing;
            continue;
        }
        if (!key)
            continue;
        std::weak_ptr<ColorPickerStore*> alive = m_alive;
        const bool ok = key->registerCombo(*combo, false, [alive, s] {
            if (auto store = alive.lock())
                (*store)->shortcutAction(s);
        });
        if (ok)
            m_shortcutProblems.erase(s);
        else
            m_shortcutProblems[s] =
                combo->displayString() + QStringLiteral(" is already used by another app or by macOS. Choose a different shortcut.");
    }
    if (problemsBefore != m_shortcutProblems)
        Q_EMIT changed();
}

void ColorPickerStore::suspendShortcuts() {
    for (auto& [s, key] : m_hotKeys)
        key->unregister();
}

const HotKey* ColorPickerStore::hotKey(ColorShortcut shortcut) const {
    auto it = m_hotKeys.find(shortcut);
    return it == m_hotKeys.end() ? nullptr : it->second.get();
}

void ColorPickerStore::shortcutAction(ColorShortcut shortcut) {
    switch (shortcut) {
    case ColorShortcut::pick: startPick(PickMode::copy, false); break;
    case ColorShortcut::pickToPalette: startPick(PickMode::toPalette, false); break;
    case ColorShortcut::pickSeveral: startPick(PickMode::multiple, false); break;
    case ColorShortcut::floatingPalette:
        if (showFloatingPalette)
            showFloatingPalette(!m_floatingVisible);
        break;
    }
}

void ColorPickerStore::startPick(PickMode mode, bool fromAppWindow, std::function<void(std::optional<ColorValue>)> completion) {
    auto none = [&completion] {
        if (completion)
            completion(std::nullopt);
    };
    if (m_heldBack)
        return none();
    if (!m_settings.isOn && !fromAppWindow && !completion)
        return;
    if (m_isPicking)
        return none();
    std::optional<QString> bundleID;
    m_previousApp.reset();
    if (m_platform.windowServer)
        if (auto front = m_platform.windowServer->frontmostApplication();
            front && front->pid != m_platform.windowServer->currentProcessId()) {
            bundleID = front->bundleIdentifier;
            if (!fromAppWindow)
                m_previousApp = front->pid;
        }
    const FormatChoice format = m_settings.formatForApp(bundleID);
    const std::int64_t generation = ++m_generation;
    m_isPicking = true;
    m_problem.reset();
    Q_EMIT changed();
    refreshPermission();
    if (m_floatingVisible && showFloatingPalette) {
        m_paletteHiddenForPick = true;
        showFloatingPalette(false);
    }
    const bool loupe = m_hasPermission && m_settings.engine == PickerEngine::automatic && m_platform.screenCapture &&
                       m_platform.displays && makePickSurfaces;
    if (loupe)
        return runLoupe(mode, fromAppWindow, std::move(completion), format, generation);
    if (!m_platform.colorSampler) {
        setProblem(QStringLiteral("Picking from the screen isn't available on this desktop yet."));
        none();
        finishPick();
        return;
    }
    runSampler(mode, fromAppWindow, std::move(completion), format, generation, 0);
}

QString ColorPickerStore::displaySignature() const {
    QStringList parts;
    for (const Screen& s : m_platform.displays ? m_platform.displays->screens() : std::vector<Screen>{}) {
        const QRectF f = s.frame;
        parts << QString::number(s.number.value_or(0)) + QLatin1Char('@') +
                     QStringLiteral("{{%1, %2}, {%3, %4}}").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()) +
                     QStringLiteral("×") + QString::number(s.backingScaleFactor);
    }
    return parts.join(QLatin1Char('|'));
}

void ColorPickerStore::runLoupe(PickMode mode, bool fromAppWindow, std::function<void(std::optional<ColorValue>)> completion,
                                FormatChoice format, std::int64_t generation) {
    const QString signature = displaySignature();
    const bool withdraws = !m_platform.screenCapture->leavesOutWindows() && withdrawOwnPanels;
    if (withdraws)
        withdrawOwnPanels(true);
    std::weak_ptr<ColorPickerStore*> alive = m_alive;
    auto proceed = [alive, mode, fromAppWindow, completion = std::move(completion), format, generation, signature,
                    withdraws](Result<ShareableContent, CaptureError> content) mutable {
        auto store = alive.lock();
        if (!store)
            return;
        ColorPickerStore& s = **store;
        if (!content) {
            if (withdraws)
                s.withdrawOwnPanels(false);
            s.captureFailed(content.error().message, mode, fromAppWindow, std::move(completion), format, generation);
            return;
        }
        std::vector<std::uint32_t> ids;
        std::set<std::uint32_t> wideIDs;
        std::map<std::uint32_t, PixelColorSpace> spaces;
        for (const Screen& screen : s.m_platform.displays->screens())
            if (screen.number)
                ids.push_back(*screen.number);
        for (const ShareableDisplay& d : content.value().displays) {
            if (d.wideGamut)
                wideIDs.insert(d.id);
            if (d.colorSpace)
                spaces[d.id] = PixelColorSpace{d.colorSpace, {}, true};
        }
        std::set<std::uint32_t> leaving = s.ownPanelWindows ? s.ownPanelWindows() : std::set<std::uint32_t>{};
        for (std::uint64_t n : OverlayWindowRegistry::shared().copy())
            if (n > 0 && n <= 0xFFFFFFFFu)
                leaving.insert(std::uint32_t(n));
        ColorCapture::capture(
            *s.m_platform.screenCapture, ids, wideIDs, leaving, s.m_settings.samplingSpace,
            [alive, mode, fromAppWindow, completion = std::move(completion), format, generation, signature, withdraws,
             spaces](Result<std::vector<ColorCapture::Frame>, ColorCapture::Failure> frames) mutable {
                auto store = alive.lock();
                if (!store)
                    return;
                ColorPickerStore& s = **store;
                if (withdraws)
                    s.withdrawOwnPanels(false);
                if (!frames)
                    return s.captureFailed(frames.error().message, mode, fromAppWindow, std::move(completion), format,
                                           generation);
                const auto none = [&completion] {
                    if (completion)
                        completion(std::nullopt);
                };
                if (generation != s.m_generation || (!s.m_settings.isOn && mode != PickMode::copy)) {
                    none();
                    return s.finishPick();
                }
                if (s.displaySignature() != signature) {
                    s.setProblem(QStringLiteral(
                        "The displays changed while the screen was being read, so nothing was picked. Pick again."));
                    none();
                    return s.finishPick();
                }
                std::map<std::uint32_t, ColorCapture::Frame> byDisplay;
                for (auto& frame : frames.value())
                    byDisplay[frame.displayID] = std::move(frame);
                const auto active = s.m_library->activePalette();
                PickSession::Configuration configuration{mode, s.m_settings, format,
                                                         active ? active->name : QStringLiteral("My Colours"), spaces};
                s.m_session = std::make_unique<PickSession>(s.m_platform, s.m_loop, std::move(byDisplay),
                                                            std::move(configuration), s.makePickSurfaces());
                s.m_multiPicks.clear();
                s.m_session->onPick = [alive](const PickSession::Pick& pick) {
                    if (auto st = alive.lock())
                        (*st)->recordMultiPick(pick);
                };
                s.m_session->onUndo = [alive] {
                    if (auto st = alive.lock())
                        (*st)->undoMultiPick();
                };
                s.m_session->onZoomChange = [alive](int cells) {
                    if (auto st = alive.lock()) {
                        ColorPickerSettings next = (*st)->m_settings;
                        next.loupeCells = cells;
                        (*st)->setSettings(next);
                    }
                };
                const bool other = s.otherOverlayActive && s.otherOverlayActive();
                s.m_session->run(
                    [alive, mode, completion = std::move(completion), generation](PickSession::Outcome outcome) mutable {
                        auto st = alive.lock();
                        if (!st)
                            return;
                        (*st)->handleOutcome(mode, std::move(completion), generation, std::move(outcome));
                    },
                    other);
            });
    };
    if (!withdraws)
        return m_platform.screenCapture->shareableContent(std::move(proceed));
    // Windows under our withdrawn panels need a moment to draw themselves again.
    auto pending = std::make_shared<decltype(proceed)>(std::move(proceed));
    m_loop.after(0.05, [alive, pending] {
        if (auto store = alive.lock())
            (*store)->m_platform.screenCapture->shareableContent(std::move(*pending));
    });
}

void ColorPickerStore::captureFailed(const QString& reason, PickMode mode, bool fromAppWindow,
                                     std::function<void(std::optional<ColorValue>)> completion, FormatChoice format,
                                     std::int64_t generation) {
    refreshPermission();
    setProblem(QStringLiteral("Vantrel's loupe couldn't see the screen (") + reason +
               QStringLiteral("). macOS's colour sampler was used instead."));
    if (!m_platform.colorSampler) {
        if (completion)
            completion(std::nullopt);
        return finishPick();
    }
    runSampler(mode, fromAppWindow, std::move(completion), format, generation, 0);
}

void ColorPickerStore::handleOutcome(PickMode, std::function<void(std::optional<ColorValue>)> completion,
                                     std::int64_t generation, PickSession::Outcome outcome) {
    // The session may still be on the stack: it goes once this turn is over.
    if (m_session) {
        std::shared_ptr<PickSession> ending(m_session.release());
        m_loop.post([ending] {});
    }
    const bool current = generation == m_generation;
    auto entries = std::move(m_multiPicks);
    m_multiPicks.clear();
    switch (outcome.kind) {
    case PickSession::Outcome::Kind::cancelled:
        if (completion)
            completion(std::nullopt);
        break;
    case PickSession::Outcome::Kind::finished: {
        if (!outcome.copyAll || entries.empty() || !current)
            break;
        QStringList texts;
        for (const MultiPickEntry& e : entries)
            texts << m_settings.render(e.color, e.format);
        if (!writeToPasteboard(texts.join(QLatin1Char('\n')))) {
            showFailedToast();
            break;
        }
        if (m_settings.showsConfirmation && m_toast)
            m_toast->show(QString::number(entries.size()) +
                              (entries.size() == 1 ? QStringLiteral(" colour") : QStringLiteral(" colours")),
                          entries.back().color, QStringLiteral("Copied"), false, pointer());
        break;
    }
    case PickSession::Outcome::Kind::picked: {
        const PickSession::Pick& pick = *outcome.pick;
        if (completion) {
            if (current)
                record(pick.color, pick.origin);
            completion(current ? std::optional<ColorValue>(pick.color) : std::nullopt);
            break;
        }
        if (!current)
            break;
        const QString text = m_settings.render(pick.color, pick.format);
        if (!writeToPasteboard(text)) {
            showFailedToast();
            break;
        }
        record(pick.color, pick.origin);
        if (pick.addsToPalette)
            addToActivePalette(pick.color);
        setEditor(pick.color, pick.origin);
        if (m_settings.showsConfirmation && m_toast)
            m_toast->show(text, pick.color, QStringLiteral("Copied"), false, pick.point);
        break;
    }
    }
    finishPick();
}

void ColorPickerStore::recordMultiPick(const PickSession::Pick& pick) {
    const auto [swatchID, paletteID] = addToActivePalette(pick.color);
    std::optional<QUuid> entryID;
    if (m_settings.keepsHistory)
        entryID = m_history->add(pick.color, pick.origin, m_settings.historyLimit).id;
    m_multiPicks.push_back({pick.color, pick.format, swatchID.isNull() ? std::nullopt : std::optional(swatchID), entryID,
                            paletteID});
    setEditor(pick.color, pick.origin);
    if (m_session)
        m_session->updateBar(int(m_multiPicks.size()));
}

void ColorPickerStore::undoMultiPick() {
    if (m_multiPicks.empty())
        return;
    const MultiPickEntry last = m_multiPicks.back();
    m_multiPicks.pop_back();
    if (last.swatchID)
        m_library->update(QStringLiteral("Remove Colour"), nullptr, [&](std::vector<Palette>& palettes) {
            modifyPalette(palettes, last.paletteID, [&](Palette& p) { p.removeSwatches({*last.swatchID}); });
        });
    if (last.entryID)
        m_history->remove(*last.entryID);
    if (m_session)
        m_session->updateBar(int(m_multiPicks.size()));
}

void ColorPickerStore::runSampler(PickMode mode, bool fromAppWindow, std::function<void(std::optional<ColorValue>)> completion,
                                  FormatChoice format, std::int64_t generation, int taken) {
    std::weak_ptr<ColorPickerStore*> alive = m_alive;
    m_platform.colorSampler->pick([alive, mode, fromAppWindow, completion = std::move(completion), format, generation,
                                   taken](std::optional<SampledColor> sampled) {
        auto store = alive.lock();
        if (!store)
            return;
        ColorPickerStore& s = **store;
        const auto picked = sampled ? SystemSampler::convert(*sampled) : std::nullopt;
        const QPointF at = s.pointer();
        const bool current = generation == s.m_generation;
        if (completion) {
            if (picked && current) {
                s.record(picked->color, picked->origin);
                completion(picked->color);
            } else {
                completion(std::nullopt);
            }
            return s.finishPick();
        }
        if (!picked) {
            if (mode == PickMode::multiple && taken > 0 && s.m_settings.showsConfirmation && s.m_toast) {
                const auto active = s.m_library->activePalette();
                const auto last = s.m_history->entries().empty() ? std::nullopt
                                                                 : std::optional<ColorValue>(s.m_history->entries().front().color);
                s.m_toast->show(QString::number(taken) + QStringLiteral(" to ") + (active ? active->name : QStringLiteral("the palette")),
                                last, QStringLiteral("Added"), false, at);
            }
            return s.finishPick();
        }
        if (!current)
            return s.finishPick();
        if (mode == PickMode::multiple) {
            s.addToActivePalette(picked->color);
            s.record(picked->color, picked->origin);
            s.setEditor(picked->color, picked->origin);
            s.runSampler(mode, fromAppWindow, {}, format, generation, taken + 1);
            return;
        }
        const QString text = s.m_settings.render(picked->color, format);
        if (!s.writeToPasteboard(text)) {
            s.showFailedToast();
            return s.finishPick();
        }
        s.record(picked->color, picked->origin);
        if (mode == PickMode::toPalette)
            s.addToActivePalette(picked->color);
        s.setEditor(picked->color, picked->origin);
        if (s.m_settings.showsConfirmation && s.m_toast)
            s.m_toast->show(text, picked->color, QStringLiteral("Copied"), false, at);
        s.finishPick();
    });
}

void ColorPickerStore::finishPick() {
    m_isPicking = false;
    // A pick from a hot key gives the front back to the app the user was in.
    if (m_previousApp && m_platform.windowServer && m_platform.workspace) {
        const auto front = m_platform.windowServer->frontmostApplication();
        if (front && front->pid == m_platform.windowServer->currentProcessId())
            m_platform.workspace->activateApp(*m_previousApp);
    }
    m_previousApp.reset();
    if (m_paletteHiddenForPick) {
        m_paletteHiddenForPick = false;
        if (showFloatingPalette)
            showFloatingPalette(true);
    }
    Q_EMIT changed();
}

void ColorPickerStore::record(const ColorValue& color, const ColorOrigin& origin) {
    if (m_settings.keepsHistory)
        m_history->add(color, origin, m_settings.historyLimit);
}

std::pair<QUuid, QUuid> ColorPickerStore::addToActivePalette(const ColorValue& color) {
    const QUuid id = m_library->activeOrNewPalette();
    const QString name = suggestedSwatchName(color);
    QUuid swatch;
    m_library->update(QStringLiteral("Add Colour"), nullptr, [&](std::vector<Palette>& palettes) {
        for (Palette& p : palettes)
            if (p.id == id)
                if (const auto ids = p.addSwatches({NewSwatch{name, QString(), color}}); !ids.empty())
                    swatch = ids.front();
    });
    return {swatch, id};
}

bool ColorPickerStore::writeToPasteboard(const QString& text) {
    if (!m_platform.pasteboard)
        return false;
    const PasteboardItemData item{{QString::fromLatin1(pasteboard_types::kPlainText), text.toUtf8()}};
    return m_platform.pasteboard->write({item}).has_value();
}

QPointF ColorPickerStore::pointer() const { return m_platform.pointer ? m_platform.pointer->mouseLocation() : QPointF(); }

void ColorPickerStore::showFailedToast() {
    setProblem(clipboardProblem());
    if (m_toast)
        m_toast->show(QStringLiteral("The clipboard refused it"), std::nullopt, QStringLiteral("Copied"), true, pointer());
}

void ColorPickerStore::copyColor(const ColorValue& color, const std::optional<FormatChoice>& format,
                                 const std::optional<QString>& name, const std::optional<ColorOrigin>& origin) {
    const QString text = m_settings.render(color, format.value_or(m_settings.format), name);
    if (!writeToPasteboard(text)) {
        showFailedToast();
        return;
    }
    if (m_settings.keepsHistory)
        m_history->add(color, origin.value_or(typedOrigin()), m_settings.historyLimit);
    if (m_settings.showsConfirmation && m_toast)
        m_toast->show(text, color, QStringLiteral("Copied"), false, pointer());
}

bool ColorPickerStore::copyToClipboard(const QString& text, const QString& label, const std::optional<ColorValue>& color) {
    if (!writeToPasteboard(text)) {
        showFailedToast();
        return false;
    }
    if (m_settings.showsConfirmation && m_toast)
        m_toast->show(label, color, QStringLiteral("Copied"), false, pointer());
    return true;
}

void ColorPickerStore::openInEditor(const ColorValue& color, const ColorOrigin& origin) {
    setEditor(color, origin);
    if (openPage)
        openPage();
}

void ColorPickerStore::clearHistory() { m_history->clear(); }

std::optional<KeyCombo> ColorPickerStore::shortcut(int slot) const {
    if (slot < 0 || slot > 3)
        return std::nullopt;
    return comboOf(m_settings, static_cast<ColorShortcut>(slot));
}

void ColorPickerStore::setShortcut(int slot, const std::optional<KeyCombo>& combo, bool) {
    if (slot < 0 || slot > 3)
        return;
    ColorPickerSettings s = m_settings;
    switch (static_cast<ColorShortcut>(slot)) {
    case ColorShortcut::pick: s.shortcut = combo; break;
    case ColorShortcut::pickToPalette: s.paletteShortcut = combo; break;
    case ColorShortcut::pickSeveral: s.multiShortcut = combo; break;
    case ColorShortcut::floatingPalette: s.floatingShortcut = combo; break;
    }
    setSettings(s);
}

std::optional<QString> ColorPickerStore::shortcutProblem(int slot) const {
    auto it = m_shortcutProblems.find(static_cast<ColorShortcut>(slot));
    return it == m_shortcutProblems.end() ? std::nullopt : std::optional<QString>(it->second);
}

void ColorPickerStore::unregisterHotKey(int slot) {
    auto it = m_hotKeys.find(static_cast<ColorShortcut>(slot));
    if (it != m_hotKeys.end())
        it->second->unregister();
}

QString suggestedSwatchName(const ColorValue& color) {
    QStringList words;
    for (const QString& word : descriptiveName(color).split(u' ', Qt::SkipEmptyParts)) {
        if (word.startsWith(u'('))
            continue;
        words << word.left(1).toUpper() + word.mid(1);
    }
    return words.join(u' ');
}

} // namespace vantrel
