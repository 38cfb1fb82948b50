#pragma once

#include <QUrl>

namespace tarvelon {

// Hands a web address to the desktop; replaceable so that tests open nothing.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Returns at once; the program neither waits for the browser nor checks it.
    virtual void open(const QUrl& url) = 0;
};

// The desktop's default browser.
class DesktopLinkOpener final : public LinkOpener {
public:
    void open(const QUrl& url) override;
};

} // namespace tarvelon
