#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace vantrel {

// Undo and redo stacks of named steps. A step registered while undoing lands on the
// redo stack, and one registered while redoing on the undo stack, so steps re-register themselves.
class UndoManager {
public:
    void registerUndo(std::function<void()> step);
    // Names the step registered last.
    void setActionName(const QString& name);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    QString undoActionName() const { return m_undo.empty() ? QString() : m_undo.back().name; }
    QString redoActionName() const { return m_redo.empty() ? QString() : m_redo.back().name; }
    void undo();
    void redo();

private:
    struct Step {
        std::function<void()> run;
        QString name;
    };
    enum class Mode { normal, undoing, redoing };

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    Mode m_mode = Mode::normal;
    std::vector<Step>* m_lastStack = nullptr;
};

} // namespace vantrel
