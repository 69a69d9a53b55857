#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

class BatteryCareStore;

// The frame of every card of the Battery Care page: a headline with an
// optional information button, a subtitle, the content in a soft box.
QWidget* careCard(const QString& title, const std::optional<QString>& subtitle, const std::optional<QString>& info,
                  QWidget* content);

// Rebuilds `holder`'s content whenever the store changes in a way `key` sees.
void rebuildOn(BatteryCareStore* store, QWidget* holder, std::function<QString()> key, std::function<QWidget*()> build);

} // namespace vantrel
