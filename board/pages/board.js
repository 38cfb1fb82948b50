'use strict';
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
    // A result typed again after it was shown says so, as one word that wraps whole.
    if (data.last.corrected) s.firstChild.append(' ', el('span', 'corrected', '— исправлено'));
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
    } catch {
      offline.hidden = false;
    }
    setTimeout(poll, periodMs);
  }

  if (draw) poll();
})();
