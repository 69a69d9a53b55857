#include "tools/color_picker/model/undo_manager.h"

#include <QUndoStack>

namespace vantrel {

// One named step on the window's stack. Its undo registers the redo step and the other way
// round, so the command keeps both halves; a manager gone from the run leaves it inert.
class UndoManager::Command final : public QUndoCommand {
public:
    Command(UndoManager* owner, std::function<void()> undoStep, const QString& name)
        : m_owner(owner), m_alive(owner->m_alive), m_undoStep(std::move(undoStep)) {
        setText(name);
    }
    void undo() override {
        if (!m_alive.expired() && m_undoStep)
            m_owner->runCaught(Mode::undoing, m_undoStep, &m_redoStep);
    }
    void redo() override {
        // Pushing redoes at once; the change is already made.
        if (!m_pushed) {
            m_pushed = true;
            return;
        }
        if (!m_alive.expired() && m_redoStep)
            m_owner->runCaught(Mode::redoing, m_redoStep, &m_undoStep);
    }

private:
    UndoManager* m_owner;
    std::weak_ptr<bool> m_alive;
    std::function<void()> m_undoStep;
    std::function<void()> m_redoStep;
    bool m_pushed = false;
};

UndoManager::UndoManager(QUndoStack* stack) : m_stack(stack) {}

UndoManager::~UndoManager() = default;

void UndoManager::runCaught(Mode mode, const std::function<void()>& step, std::function<void()>* mirror) {
    const std::function<void()> run = step; // the step may replace itself while it runs
    m_mode = mode;
    m_catch = mirror;
    run();
    m_catch = nullptr;
    m_mode = Mode::normal;
}

void UndoManager::flushPending() const {
    if (!m_pending || !m_stack)
        return;
    std::unique_ptr<Step> step = std::move(m_pending);
    m_stack->push(new Command(const_cast<UndoManager*>(this), std::move(step->run), step->name));
}

void UndoManager::registerUndo(std::function<void()> step) {
    if (m_stack) {
        if (m_mode != Mode::normal) {
            if (m_catch)
                *m_catch = std::move(step);
            return;
        }
        flushPending();
        m_pending = std::make_unique<Step>(Step{std::move(step), {}});
        return;
    }
    m_lastStack = m_mode == Mode::undoing ? &m_redo : &m_undo;
    if (m_mode == Mode::normal)
        m_redo.clear(); // a new change ends the redo chain
    m_lastStack->push_back({std::move(step), {}});
}

void UndoManager::setActionName(const QString& name) {
    if (m_stack) {
        // The stack reads a command's name when it is pushed, so the step waits for it.
        if (m_pending) {
            m_pending->name = name;
            flushPending();
        }
        return;
    }
    if (m_lastStack && !m_lastStack->empty())
        m_lastStack->back().name = name;
}

bool UndoManager::canUndo() const {
    flushPending();
    return m_stack ? m_stack->canUndo() : !m_undo.empty();
}

bool UndoManager::canRedo() const {
    flushPending();
    return m_stack ? m_stack->canRedo() : !m_redo.empty();
}

QString UndoManager::undoActionName() const {
    flushPending();
    if (m_stack)
        return m_stack->undoText();
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString UndoManager::redoActionName() const {
    flushPending();
    if (m_stack)
        return m_stack->redoText();
    return m_redo.empty() ? QString() : m_redo.back().name;
}

void UndoManager::undo() {
    if (m_stack) {
        flushPending();
        m_stack->undo();
        return;
    }
    if (m_undo.empty())
        return;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_mode = Mode::undoing;
    step.run();
    m_mode = Mode::normal;
}

void UndoManager::redo() {
    if (m_stack) {
        flushPending();
        m_stack->redo();
        return;
    }
    if (m_redo.empty())
        return;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_mode = Mode::redoing;
    step.run();
    m_mode = Mode::normal;
}

} // namespace vantrel
