#include "tools/color_picker/model/undo_manager.h"

namespace vantrel {

void UndoManager::registerUndo(std::function<void()> step) {
    m_lastStack = m_mode == Mode::undoing ? &m_redo : &m_undo;
    if (m_mode == Mode::normal)
        m_redo.clear(); // a new change ends the redo chain
    m_lastStack->push_back({std::move(step), {}});
}

void UndoManager::setActionName(const QString& name) {
    if (m_lastStack && !m_lastStack->empty())
        m_lastStack->back().name = name;
}

void UndoManager::undo() {
    if (m_undo.empty())
        return;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_mode = Mode::undoing;
    step.run();
    m_mode = Mode::normal;
}

void UndoManager::redo() {
    if (m_redo.empty())
        return;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_mode = Mode::redoing;
    step.run();
    m_mode = Mode::normal;
}

} // namespace vantrel
