'use strict';
// The TV board in a browser: the heat racing now, the heats getting ready,
// for a while after it is stored the heat's result, and the standings in
// pages, as the TV window shows them. Every name is set as text.
(() => {
  const periodMs = 2500;
  const resultMs = 10000; // a stored result stays in front this long
  const pageMs = 8000; // each page of the standings
  const minPixels = 8;
  const board = document.getElementById('board');
  const heading = document.getElementById('title');
  const heatOf = document.getElementById('heat-of');
  const offline = document.getElementById('offline');
  let data = null;
  let lastResult = null; // the last result as first seen, to notice a new or corrected one
  let resultUntil = 0;
  let standingsPage = 0;
  let resultTimer = 0;

  const el = (tag, className, text) => {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = String(text);
    return node;
  };
  const driverText = (p) => (p.name !== '' ? p.number + ' ' + p.name : String(p.number));
  const placeText = (p) => (p.mark !== '' ? p.mark : String(p.place));

  // Cells in columns of at most `rows` lines, filled down first.
  const grid = (items, rows) => {
    const list = el('ul', 'drivers');
    list.style.gridTemplateRows = 'repeat(' + Math.max(1, Math.min(rows, items.length)) + ', auto)';
    list.append(...items);
    return list;
  };
  const drivers = (heat, rows) => grid(heat.drivers.map((d) => {
    const li = el('li');
    li.append(el('span', 'car', d.car), el('span', 'name', driverText(d)));
    return li;
  }), rows);
  const places = (result, rows) => grid(result.places.map((p) => {
    const li = el('li');
    li.append(el('span', 'place', placeText(p)), el('span', 'name', driverText(p)), el('span', 'points', '+' + p.points));
    return li;
  }), rows);

  function nextHeading(next) {
    if (next.length === 0) return 'Это последний заезд';
    if (next.length === 1) return 'Готовится: заезд ' + next[0].heat;
    return 'Готовятся: заезды ' + next[0].heat + ' и ' + next[1].heat;
  }

  function heats(showResult) {
    const column = el('div', 'heats');
    const top = el('section', showResult ? 'last' : 'now');
    let next = data.next;
    if (showResult) {
      const title = el('h2', '', 'Результат заезда ' + data.last.heat);
      if (data.last.corrected) title.append(' ', el('span', 'corrected', '— исправлено'));
      top.append(title, places(data.last, 8));
    } else if (data.now) {
      top.append(el('h2', '', 'Сейчас едут: заезд ' + data.now.heat), drivers(data.now, 8));
    }
    column.append(top);
    const below = el('section', 'next');
    if (showResult && data.now) {
      // While a result takes the top, the heat racing now goes below it.
      below.append(el('h2', '', 'Сейчас едут: заезд ' + data.now.heat), drivers(data.now, 6));
    } else {
      // Two big fields side by side would be too small to read: the next one only.
      if (next.length > 1 && next[0].drivers.length > 16) next = next.slice(0, 1);
      below.append(el('h2', '', nextHeading(next)));
      const side = el('div', 'next-heats');
      for (const heat of next) {
        const one = el('div');
        one.append(el('h3', '', 'Заезд ' + heat.heat), drivers(heat, 6));
        side.append(one);
      }
      below.append(side);
    }
    column.append(below);
    return column;
  }

  function standingsRow(rows, cells, head) {
    cells.forEach(([text, className], i) => {
      rows.append(el('span', (head ? 'head ' : '') + className + (i === 1 ? ' name' : ''), text));
    });
  }

  // The standings: as many rows as the column holds, the rest on further pages.
  function standings(column, alone) {
    const s = el('section', 'standings' + (alone ? ' alone' : ''));
    column.append(s);
    const title = el('h2', '', 'Положение');
    const rows = el('div', 'rows');
    s.append(title, rows);
    const ranked = data.byAverage ? 'Среднее' : 'Очки';
    standingsRow(rows, [['Место', 'num'], ['Участник', ''], [ranked, 'num'], ['За гонку', 'num']], true);
    const lines = data.standings.map((p) => {
      const on = p.place > 0;
      const note = p.didNotDrive ? ' (не выступал)' : p.left ? ' (ушел)' : '';
      return [[on ? p.place + (p.shared ? '=' : '') : '—', 'num'], [driverText(p) + note, ''],
        [on ? (data.byAverage ? p.average.toFixed(1).replace('.', ',') : p.points) : '—', 'num'],
        [on ? p.meetingPoints : '—', 'num muted']];
    });
    // Measured with one line in place: the rows that fit below the heading.
    if (lines.length) standingsRow(rows, lines[0], false);
    const rowH = rows.lastElementChild ? rows.lastElementChild.getBoundingClientRect().height * 1.2 : 1;
    const room = s.clientHeight - (rows.getBoundingClientRect().top - s.getBoundingClientRect().top);
    const perPage = Math.max(1, Math.floor(room / rowH) - 1);
    const pages = Math.max(1, Math.ceil(lines.length / perPage));
    standingsPage %= pages;
    if (pages > 1) title.textContent = 'Положение (' + (standingsPage + 1) + ' из ' + pages + ')';
    for (let i = 0; i < 4 && lines.length; i++) rows.lastElementChild.remove();
    for (const line of lines.slice(standingsPage * perPage, (standingsPage + 1) * perPage)) standingsRow(rows, line, false);
    return pages;
  }

  // Shrinks a column's type until it overflows no more.
  function fit(column) {
    let px = parseFloat(getComputedStyle(column).fontSize);
    while (px > minPixels && (column.scrollHeight > column.clientHeight + 1 || column.scrollWidth > column.clientWidth + 1)) {
      px *= 0.92;
      column.style.fontSize = px + 'px';
    }
  }

  let pages = 1;
  function render() {
    if (!data) return;
    heading.textContent = data.title || 'Табло';
    document.title = data.title || 'Табло';
    if (data.state === 'none') {
      heatOf.textContent = '';
      board.replaceChildren(el('p', 'message', 'Встреча еще не составлена'));
      return;
    }
    heatOf.textContent = data.state === 'over' ? 'Заездов: ' + data.heats : 'Заезд ' + data.nowHeat + ' из ' + data.heats;
    const showResult = Date.now() < resultUntil && data.last !== null;
    board.replaceChildren();
    pages = 1;
    if (data.state === 'over' && !showResult) {
      const column = el('div', 'heats');
      column.append(el('h2', '', 'Все заезды проведены'));
      board.append(column);
      if (data.anyResult) pages = standings(column, true);
      return;
    }
    const column = heats(showResult);
    board.append(column);
    if (data.anyResult) pages = standings(board, false);
    fit(column);
  }

  function take(fresh) {
    // The whole result, so that a correction of the same heat shows again too.
    const lastNow = fresh.last ? JSON.stringify(fresh.last) : null;
    // A result stored while the page is open takes the top for a while.
    if (data !== null && lastNow !== null && lastNow !== lastResult) {
      resultUntil = Date.now() + resultMs;
      clearTimeout(resultTimer);
      resultTimer = setTimeout(render, resultMs + 50);
    }
    lastResult = lastNow;
    data = fresh;
    render();
  }

  async function poll() {
    try {
      const answer = await fetch('/api/board', { cache: 'no-store' });
      if (!answer.ok) throw new Error(String(answer.status));
      const fresh = await answer.json();
      if (!data || fresh.serial !== data.serial) take(fresh);
      offline.hidden = true;
    } catch {
      offline.hidden = false;
    }
    setTimeout(poll, periodMs);
  }

  setInterval(() => {
    if (pages > 1) {
      standingsPage++;
      render();
    }
  }, pageMs);
  window.addEventListener('resize', render);
  poll();
})();
