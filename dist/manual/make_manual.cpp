// Build step: turns the user manual (Markdown) into the HTML page installed
// beside its pictures, which the desktop's browser shows.
//
// A line `<a id="NAME"></a>` just before a heading makes that heading the
// anchor NAME, which the program's F1 opens (file:///…/manual.html#NAME).
// Markdown has no heading ids of its own; this form also shows right on the
// source's hosting site.
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <optional>

namespace {

// The manual's text with the anchor lines taken out, and for each heading
// in order the anchor it gets (empty for none).
struct Source {
    QString markdown;
    QStringList headingAnchors;
};

// Null when an anchor line is not followed by a heading.
std::optional<Source> readSource(const QString& text)
{
    static const QRegularExpression anchorLine(QStringLiteral("^\\s*<a id=\"([A-Za-z0-9_-]+)\"></a>\\s*$"));
    static const QRegularExpression headingLine(QStringLiteral("^#{1,6}\\s"));
    Source source;
    QString pending;
    bool inCode = false;
    QStringList kept;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("```")))
            inCode = !inCode;
        if (!inCode) {
            if (const auto match = anchorLine.match(line); match.hasMatch()) {
                pending = match.captured(1);
                continue;
            }
            if (headingLine.match(line).hasMatch()) {
                source.headingAnchors.append(pending);
                pending.clear();
            } else if (!pending.isEmpty() && !line.trimmed().isEmpty()) {
                return std::nullopt;
            }
        }
        kept.append(line);
    }
    if (!pending.isEmpty())
        return std::nullopt;
    source.markdown = kept.join(u'\n');
    return source;
}

// Names the headings as anchors; false when the document has not as many
// headings as the source.
bool nameHeadings(QTextDocument& document, const QStringList& anchors)
{
    qsizetype heading = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        if (heading == anchors.size())
            return false;
        const QString anchor = anchors[heading++];
        if (anchor.isEmpty())
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({anchor});
        cursor.mergeCharFormat(format);
    }
    return heading == anchors.size();
}

// Qt writes the document's own font and sizes; a browser reads better with
// its own sans-serif, some air and pictures that fit the window.
const char* const PageStyle = R"(
body { font-family: sans-serif !important; font-size: 12pt !important; line-height: 1.45;
       max-width: 52em; margin: 1em auto !important; padding: 0 1em; }
h1, h2, h3 { margin-top: 1.2em !important; margin-bottom: 0.4em !important; }
img { max-width: 100%; height: auto; border: 1px solid #ccc; }
table { border-collapse: collapse; }
td, th { padding: 2px 8px; }
/* Qt writes a code block as one <pre> a line: no gaps between them, and a
   long command wraps rather than running off the page. */
pre { background: #f4f4f4; padding: 0 8px; white-space: pre-wrap; overflow-wrap: anywhere; }
)";

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_manual MANUAL.md TITLE OUT.html\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::optional<Source> source = readSource(QString::fromUtf8(in.readAll()));
    if (!source) {
        std::fprintf(stderr, "%s: an anchor line must come right before a heading\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(source->markdown, QTextDocument::MarkdownDialectGitHub);
    if (!nameHeadings(document, source->headingAnchors)) {
        std::fprintf(stderr, "%s: the headings read are not the headings written\n", argv[1]);
        return 1;
    }
    document.setMetaInformation(QTextDocument::DocumentTitle, QString::fromUtf8(argv[2]));
    QString html = document.toHtml();
    // Markup Qt misreads (a stray tag in the text) can swallow what follows:
    // every anchor and every picture's description must reach the page.
    for (const QString& anchor : source->headingAnchors) {
        if (!anchor.isEmpty() && !html.contains(QStringLiteral("name=\"%1\"").arg(anchor))) {
            std::fprintf(stderr, "%s: the anchor %s is lost\n", argv[1], qPrintable(anchor));
            return 1;
        }
    }
    if (html.contains(QStringLiteral("alt=\"\""))) {
        std::fprintf(stderr, "%s: a picture has no description\n", argv[1]);
        return 1;
    }
    html.replace(QStringLiteral("</style>"), QString::fromUtf8(PageStyle) + QStringLiteral("</style>"));
    // Read aloud and hyphenated as Russian.
    html.replace(QStringLiteral("<html>"), QStringLiteral("<html lang=\"ru\">"));
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
