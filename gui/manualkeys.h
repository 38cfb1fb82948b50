#pragma once

#include "gui/usermanual.h"

#include <QString>

#include <memory>

class QWidget;

namespace tarvelon {

class LinkOpener;

// F1 opens the user manual at the section about the window it is pressed in.
class ManualKeys {
public:
    // `opener` null: the desktop's browser. `manualPath` empty: the manual
    // is missing, and F1 says so.
    explicit ManualKeys(LinkOpener* opener = nullptr, QString manualPath = userManualPath());
    ~ManualKeys();
    ManualKeys(const ManualKeys&) = delete;
    ManualKeys& operator=(const ManualKeys&) = delete;

    // F1 anywhere in `window` (a window, not one of its children) opens `section`.
    // This object must outlive the window.
    void bind(QWidget& window, const char* section) const;
    // Throws UiError when there is no manual to open.
    void open(const QString& section) const;

private:
    std::unique_ptr<LinkOpener> ownOpener_;
    LinkOpener& opener_;
    const QString manualPath_;
};

} // namespace tarvelon
