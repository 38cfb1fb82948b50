#include "board/boardpages.h"

namespace tarvelon {

namespace {

struct PageInfo {
    const char* key;   // body's data-page, read by the script
    const char* title; // until the meeting's own title arrives
};

PageInfo infoOf(BoardPage page)
{
    switch (page) {
    case BoardPage::Now: return {"now", "Табло: сейчас едут"};
    case BoardPage::Standings: return {"standings", "Табло: итоги"};
    case BoardPage::Participants: return {"participants", "Табло: участники"};
    case BoardPage::Participant: return {"participant", "Табло: мои заезды"};
    }
    return {"now", "Табло"};
}

QByteArray navLink(const char* href, const char* label, bool current)
{
    return QByteArray("<a href=\"") + href + "\"" + (current ? " aria-current=\"page\"" : "") + ">" + label + "</a>";
}

QByteArray shell(const char* key, const char* title, const QByteArray& main, BoardPage current, bool known)
{
    QByteArray html = R"~~(<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)~~";
    html += title;
    html += R"~~(</title>
<link rel="stylesheet" href="/board.css">
<link rel="icon" href="/board.svg" type="image/svg+xml">
)~~";
    if (known)
        html += "<script src=\"/board.js\" defer></script>\n";
    html += "</head>\n<body data-page=\"";
    html += key;
    html += "\">\n<header>\n<h1 id=\"title\">Табло</h1>\n<nav>";
    html += navLink("/", "Сейчас", known && current == BoardPage::Now);
    html += navLink("/standings", "Итоги", known && current == BoardPage::Standings);
    html += navLink("/participants", "Участники", known && (current == BoardPage::Participants ||
                                                             current == BoardPage::Participant));
    html += "</nav>\n</header>\n<p id=\"offline\" class=\"offline\" hidden>Нет связи с программой. Пробуем снова…</p>\n";
    html += "<main id=\"content\">\n";
    html += main;
    html += "</main>\n";
    if (known)
        html += "<noscript><p class=\"message\">Для табло в браузере нужен JavaScript.</p></noscript>\n";
    html += "</body>\n</html>\n";
    return html;
}

} // namespace

QByteArray boardPageHtml(BoardPage page)
{
    const PageInfo info = infoOf(page);
    return shell(info.key, info.title, "<p class=\"message\">Загрузка…</p>\n", page, true);
}

QByteArray notFoundHtml()
{
    return shell("missing", "Табло: страницы нет",
                 "<p class=\"message\">Такой страницы на табло нет.</p>\n"
                 "<p><a href=\"/\">Открыть табло</a></p>\n",
                 BoardPage::Now, false);
}

QByteArray boardCss()
{
    return R"~~(:root {
  color-scheme: dark;
  --bg: #101418;
  --panel: #1b2228;
  --line: #2f3a44;
  --text: #f3f5f7;
  --muted: #a9b4be;
  --accent: #ffd23f;
  --now: #2e7d32;
}
* { box-sizing: border-box; }
html {
  /* Phones get about 17 px, a TV's browser across the room about 40 px. */
  font-size: clamp(17px, 0.8rem + 1.4vw, 42px);
}
body {
  margin: 0;
  background: var(--bg);
  color: var(--text);
  font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif;
  line-height: 1.35;
}
header {
  display: flex;
  flex-wrap: wrap;
  align-items: baseline;
  justify-content: space-between;
  gap: 0.3rem 1rem;
  padding: 0.6rem 0.8rem;
  background: var(--panel);
  border-bottom: 1px solid var(--line);
}
h1 { margin: 0; font-size: 1.15rem; overflow-wrap: anywhere; }
nav { display: flex; flex-wrap: wrap; gap: 0.4rem 1rem; }
nav a { color: var(--muted); text-decoration: none; padding: 0.2rem 0; }
nav a[aria-current="page"] { color: var(--text); border-bottom: 0.15rem solid var(--accent); }
main {
  padding: 0.6rem 0.8rem 1.5rem;
  display: grid;
  gap: 0.8rem;
  grid-template-columns: repeat(auto-fit, minmax(min(100%, 24rem), 1fr));
  align-items: start;
}
section {
  background: var(--panel);
  border: 1px solid var(--line);
  border-radius: 0.4rem;
  padding: 0.6rem 0.8rem;
  min-width: 0;
}
section.wide { grid-column: 1 / -1; }
h2 { margin: 0 0 0.4rem; font-size: 1.2rem; }
h3 { margin: 0.6rem 0 0.2rem; font-size: 1rem; color: var(--muted); }
section.now h2 { color: var(--accent); font-size: 1.35rem; }
ul.drivers, ul.people { list-style: none; margin: 0; padding: 0; }
ul.drivers li, ul.people li {
  display: flex;
  align-items: baseline;
  gap: 0.5rem;
  padding: 0.25rem 0;
  border-top: 1px solid var(--line);
}
ul.drivers li:first-child, ul.people li:first-child { border-top: 0; }
section.now ul.drivers { font-size: 1.3rem; }
.car { color: var(--muted); white-space: nowrap; min-width: 4.2em; font-size: 0.85em; flex: none; }
.number {
  display: inline-block;
  flex: none;
  min-width: 1.9em;
  padding: 0 0.25em;
  text-align: center;
  border-radius: 0.3em;
  background: var(--accent);
  color: #111;
  font-weight: 700;
  font-variant-numeric: tabular-nums;
}
.name { font-weight: 600; overflow-wrap: anywhere; min-width: 0; }
a { color: var(--accent); }
ul.people a { color: var(--text); text-decoration: none; display: flex; gap: 0.5rem; align-items: baseline; }
.message { font-size: 1.1rem; color: var(--muted); margin: 0.3rem 0; }
.offline { margin: 0; padding: 0.4rem 0.8rem; background: #7a1f1f; color: #fff; }
.next-drive { font-size: 1.35rem; font-weight: 700; color: var(--accent); margin: 0.2rem 0 0.5rem; }
.next-drive::first-letter { text-transform: uppercase; }
.facts { margin: 0.2rem 0; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 0.25rem 0.35rem; text-align: left; border-top: 1px solid var(--line); vertical-align: baseline; }
th { color: var(--muted); font-weight: 600; font-size: 0.8em; border-top: 0; vertical-align: bottom; }
td.num, th.num { text-align: right; }
td.num { white-space: nowrap; }
/* A long name breaks anywhere, but the column never shrinks to a letter. */
td.name { overflow-wrap: anywhere; min-width: 6.5em; }
.table-frame { overflow-x: auto; }
@media (max-width: 480px) {
  main { padding: 0.5rem 0.4rem 1rem; }
  section { padding: 0.5rem; }
  table { font-size: 0.9em; }
  th, td { padding: 0.2rem 0.2rem; }
  td.name { min-width: 5em; }
}
/* A TV or a laptop across the room, in landscape: type that follows the height
   as well, and the heat racing now beside the heats getting ready, both above the fold. */
@media (min-width: 900px) and (orientation: landscape) {
  html { font-size: clamp(17px, min(0.8rem + 1.4vw, 3.4vh), 42px); }
  main { grid-template-columns: repeat(auto-fit, minmax(min(100%, 18rem), 1fr)); }
}
tr.now td { background: rgba(46, 125, 50, 0.35); }
tr.left td { color: var(--muted); }
)~~";
}

QByteArray boardIcon()
{
    // A chequered flag.
    return R"~~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4" fill="#fff"/>)~~"
           R"~~(<path d="M0 0h1v1H0zM2 0h1v1H2zM1 1h1v1H1zM3 1h1v1H3zM0 2h1v1H0zM2 2h1v1H2zM1 3h1v1H1zM3 3h1v1H3z"/></svg>)~~";
}

QByteArray boardScript()
{
    return R"~~('use strict';
// Fills the page from the board's JSON every few seconds. Every name is set
// as text: nothing from the meeting ever becomes markup.
(() => {
  const periodMs = 2500;
  const page = document.body.dataset.page;
  const content = document.getElementById('content');
  const heading = document.getElementById('title');
  const offline = document.getElementById('offline');
  const participant = page === 'participant' ? decodeURIComponent(location.pathname.split('/')[2] || '') : '';
  let drawn = null;

  const el = (tag, className, text) => {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = String(text);
    return node;
  };
  const message = (text) => el('p', 'message', text);
  const nameOf = (p) => (p.name !== '' ? p.name : 'Участник ' + p.number);
  const who = (p) => {
    const span = el('span', 'who');
    span.append(el('span', 'number', p.number), ' ', el('span', 'name', nameOf(p)));
    return span;
  };
  const section = (className, title) => {
    const s = el('section', className);
    if (title) s.append(el('h2', '', title));
    return s;
  };
  const table = (heads, rows) => {
    const frame = el('div', 'table-frame');
    const t = el('table');
    frame.append(t);
    const head = el('tr');
    for (const [text, className] of heads) head.append(el('th', className, text));
    t.append(el('thead'), el('tbody'));
    t.tHead.append(head);
    for (const row of rows) {
      const tr = el('tr', row.className || '');
      row.cells.forEach((cell, i) => {
        const td = el('td', heads[i][1]);
        if (cell instanceof Node) td.append(cell);
        else td.textContent = String(cell);
        tr.append(td);
      });
      t.tBodies[0].append(tr);
    }
    return frame;
  };
  const drivers = (heat) => {
    const list = el('ul', 'drivers');
    for (const d of heat.drivers) {
      const li = el('li');
      li.append(el('span', 'car', 'Машина ' + d.car), el('span', 'number', d.number), el('span', 'name', nameOf(d)));
      list.append(li);
    }
    return list;
  };
  const placeText = (p) => (p.mark !== '' ? p.mark : String(p.place));
  const noMeeting = () => message('Гонка ещё не открыта в программе. Табло покажет её, как только она начнётся.');
  const overLine = () => message('Гонка окончена: все заезды проехали.');
  const noResults = () => message('Результатов пока нет.');

  function lastResult(data) {
    const s = section('last', 'Результат заезда ' + data.last.heat);
    s.append(table([['Место', 'num'], ['Машина', 'num'], ['Участник', 'name'], ['Очки', 'num']],
      data.last.places.map((p) => ({ cells: [placeText(p), p.car, who(p), p.points] }))));
    return s;
  }

  function drawNow(data) {
    if (data.state === 'none') return [noMeeting()];
    const parts = [];
    if (data.state === 'over') {
      parts.push(overLine());
    } else if (data.now) {
      const now = section('now', 'Сейчас едут: заезд ' + data.now.heat);
      now.append(drivers(data.now));
      parts.push(now);
      const next = section('next');
      if (data.next.length === 0) {
        next.append(el('h2', '', 'Это последний заезд'));
      } else {
        const numbers = data.next.map((h) => h.heat);
        next.append(el('h2', '', numbers.length === 1 ? 'Готовится: заезд ' + numbers[0]
          : 'Готовятся: заезды ' + numbers.join(' и ')));
        for (const heat of data.next) {
          next.append(el('h3', '', 'Заезд ' + heat.heat));
          next.append(drivers(heat));
        }
      }
      parts.push(next);
    }
    if (data.last) parts.push(lastResult(data));
    else if (!data.anyResult) parts.push(noResults());
    return parts;
  }

  function drawStandings(data) {
    if (data.state === 'none') return [noMeeting()];
    if (!data.anyResult) return [noResults()];
    const s = section('wide standings', data.state === 'over' ? 'Итоги гонки' : 'Итоги после заезда ' + (data.nowHeat - 1));
    // While the drive counts differ the average ranks, as on the TV and the printed sheet.
    const ranked = data.byAverage ? ['Среднее', 'num'] : ['Очки', 'num'];
    s.append(table([['Место', 'num'], ['№', 'num'], ['Участник', 'name'], ranked, ['Очки за гонку', 'num']],
      // Place 0: no result yet, listed last without a place or points.
      data.standings.map((p) => ({
        className: p.left ? 'left' : '',
        cells: [p.place > 0 ? p.place + (p.shared ? '=' : '') : '—', p.number,
          nameOf(p) + (p.didNotDrive ? ' (не выступал)' : p.left ? ' (ушел)' : ''),
          p.place > 0 ? (data.byAverage ? p.average.toFixed(1).replace('.', ',') : p.points) : '—',
          p.place > 0 ? p.meetingPoints : '—'],
      }))));
    return data.state === 'over' ? [overLine(), s] : [s];
  }

  function drawParticipants(data) {
    if (data.state === 'none') return [noMeeting()];
    const s = section('wide', 'Найдите себя');
    const list = el('ul', 'people');
    for (const p of data.participants) {
      const li = el('li');
      const a = el('a');
      a.href = '/participant/' + encodeURIComponent(p.number);
      a.append(who(p));
      li.append(a);
      list.append(li);
    }
    s.append(list);
    return [s];
  }

  function drawParticipant(data) {
    if (data.state === 'none') return [noMeeting()];
    const s = section('wide participant');
    const head = el('h2');
    head.append(who(data));
    s.append(head);
    if (data.left) s.append(message('Участник выбыл из гонки.'));
    else s.append(el('p', 'next-drive', data.nextText));
    if (data.place > 0) {
      s.append(el('p', 'facts', 'Место: ' + data.place + ' · очки: ' + data.points + ' · очки за гонку: ' + data.meetingPoints));
    } else {
      s.append(noResults());
    }
    s.append(table([['Заезд', 'num'], ['Машина', 'num'], ['Место', 'num'], ['Очки', 'num']],
      data.drives.map((d) => ({
        className: d.heat === data.nowHeat ? 'now' : '',
        cells: [d.heat, d.car, d.hasResult ? placeText(d) : (d.raced ? 'проехал' : '—'), d.hasResult ? d.points : ''],
      }))));
    return data.state === 'over' ? [overLine(), s] : [s];
  }

  const draw = { now: drawNow, standings: drawStandings, participants: drawParticipants, participant: drawParticipant }[page];

  function show(parts, title) {
    content.replaceChildren(...parts);
    heading.textContent = title;
  }

  async function poll() {
    try {
      const answer = await fetch(page === 'participant' ? '/api/participant/' + encodeURIComponent(participant) : '/api/board',
        { cache: 'no-store' });
      if (answer.status === 404 && page === 'participant') {
        drawn = null;
        show([message('Участника с номером ' + participant + ' в этой гонке нет.')], 'Табло');
      } else if (!answer.ok) {
        throw new Error(String(answer.status));
      } else {
        const data = await answer.json();
        if (data.serial !== drawn) {
          show(draw(data), data.title || 'Табло');
          document.title = (data.title || 'Табло');
          drawn = data.serial;
        }
      }
      offline.hidden = true;
    } catch (e) {
      offline.hidden = false;
    }
    setTimeout(poll, periodMs);
  }

  if (draw) poll();
})();
)~~";
}

} // namespace tarvelon
