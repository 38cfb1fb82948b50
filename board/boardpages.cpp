#include "board/boardpages.h"

#include <QFile>
#include <QString>

namespace tarvelon {

namespace {

struct PageInfo {
    const char* key;   // body's data-page, read by the script
    const char* title; // until the meeting's own title arrives
    const char* link;  // the navigation's link marked as the current page
};

PageInfo infoOf(BoardPage page)
{
    switch (page) {
    case BoardPage::Now: return {"now", "Табло: сейчас едут", "/"};
    case BoardPage::Standings: return {"standings", "Табло: итоги", "/standings"};
    case BoardPage::Participants: return {"participants", "Табло: участники", "/participants"};
    case BoardPage::Participant: return {"participant", "Табло: мои заезды", "/participants"};
    }
    return {"now", "Табло", "/"};
}

// The pages are compiled in (board/pages): nothing is read from disk at run time.
QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/board/") + QLatin1String(name));
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT_X(opened, "resource", name);
    return file.readAll();
}

QByteArray escaped(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// Marks the navigation's link to `href` for screen readers and the style sheet.
QByteArray withCurrentLink(QByteArray html, const char* href)
{
    const QByteArray link = QByteArray("<a href=\"") + href + '"';
    const qsizetype at = html.indexOf(link);
    Q_ASSERT_X(at >= 0, "withCurrentLink", href);
    return at < 0 ? html : html.insert(at + link.size(), " aria-current=\"page\"");
}

} // namespace

QByteArray boardPageHtml(BoardPage page)
{
    const PageInfo info = infoOf(page);
    QByteArray html = resource("board.html");
    html.replace("{{title}}", escaped(info.title));
    html.replace("{{page}}", escaped(info.key));
    return withCurrentLink(html, info.link);
}

QByteArray notFoundHtml()
{
    return resource("missing.html");
}

QByteArray boardCss()
{
    return resource("board.css");
}

QByteArray boardIcon()
{
    return resource("board.svg");
}

QByteArray boardScript()
{
    return resource("board.js");
}

QByteArray tvPageHtml()
{
    return resource("tv.html");
}

QByteArray tvStyle()
{
    return resource("tv.css");
}

QByteArray tvCode()
{
    return resource("tv.js");
}

} // namespace tarvelon
