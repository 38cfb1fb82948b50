#!/usr/bin/env python3
"""Measures the board's web server under a race day's crowd, on this machine only.

Starts tests/board/board_driver (the server over a known meeting), then runs
three scenes against it on loopback addresses, each bounded in time:

  phones   200 phones, each from its own address (127.0.1.x), with two
           keep-alive connections: one polls /api/board, the other its own
           /api/participant/<n>, every 2.5 s, as the pages do.
  guests   100 phones behind one address (a guest Wi-Fi or a club router),
           polling the same way.
  slow     300 connections from one address sending a header a byte a second
           (and coming back when closed), beside a phone on another address
           asking for /api/board four times a second.
  http     HTTP as browsers and tools speak it: GET, POST, GET in one write;
           HEAD; a target in absolute form; HTTP/1.0 without "Connection";
           whether the IPv6 loopback reaches the server.

Prints one line a scene: answers by status, failures (closed, reset or no
answer in 5 s), latency median and 99th percentile, and the server's
processor time. Standard library only.

  tools/board-probe.py build/test/tests/board/board_driver [--seconds 20] [--scene phones,guests,slow,http]
"""
import argparse
import asyncio
import os
import re
import statistics
import subprocess
import sys
import time

POLL_S = 2.5
ANSWER_TIMEOUT_S = 5.0


class Tally:
    def __init__(self):
        self.statuses = {}
        self.failures = 0
        self.latencies = []

    def status(self, code, latency):
        self.statuses[code] = self.statuses.get(code, 0) + 1
        self.latencies.append(latency)

    def line(self):
        total = sum(self.statuses.values()) + self.failures
        ok = self.statuses.get(200, 0)
        parts = [f"{ok}/{total} answered 200"]
        others = {k: v for k, v in sorted(self.statuses.items()) if k != 200}
        if others:
            parts.append("others " + ", ".join(f"{k}: {v}" for k, v in others.items()))
        parts.append(f"failed {self.failures}")
        if self.latencies:
            lat = sorted(self.latencies)
            p99 = lat[min(len(lat) - 1, int(len(lat) * 0.99))]
            parts.append(f"median {statistics.median(lat) * 1000:.1f} ms, p99 {p99 * 1000:.1f} ms")
        return "; ".join(parts)


async def read_answer(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1])
    length = 0
    close = False
    for line in lines[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip())
        if name.strip().lower() == "connection" and value.strip().lower() == "close":
            close = True
    await reader.readexactly(length)
    return status, close


class Poller:
    """One browser connection that polls a path, reconnecting when closed."""

    def __init__(self, port, source, path, tally):
        self.port, self.source, self.path, self.tally = port, source, path, tally
        self.reader = self.writer = None

    async def once(self):
        started = time.monotonic()
        try:
            if self.writer is None:
                self.reader, self.writer = await asyncio.wait_for(
                    asyncio.open_connection("127.0.0.1", self.port, local_addr=(self.source, 0)), ANSWER_TIMEOUT_S)
            self.writer.write(f"GET {self.path} HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n\r\n".encode())
            status, close = await asyncio.wait_for(read_answer(self.reader), ANSWER_TIMEOUT_S)
            self.tally.status(status, time.monotonic() - started)
            if close:
                self.drop()
        except (OSError, asyncio.IncompleteReadError, asyncio.TimeoutError, asyncio.LimitOverrunError, ValueError):
            self.tally.failures += 1
            self.drop()

    def drop(self):
        if self.writer is not None:
            self.writer.close()
        self.reader = self.writer = None

    async def run(self, until, period, offset):
        await asyncio.sleep(offset)
        while time.monotonic() < until:
            next_at = time.monotonic() + period
            await self.once()
            await asyncio.sleep(max(0.0, next_at - time.monotonic()))
        self.drop()


async def trickle(port, source, until, held):
    """A connection that sends its header a byte a second; reconnects when closed."""
    while time.monotonic() < until:
        opened = time.monotonic()
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
        except OSError:
            await asyncio.sleep(1)
            continue
        try:
            writer.write(b"GET / HTTP/1.1\r\nHost: board\r\nX-Slow: ")
            while time.monotonic() < until:
                try:
                    got = await asyncio.wait_for(reader.read(4096), 1.0)
                    if not got:
                        break  # closed by the server
                except asyncio.TimeoutError:
                    pass
                writer.write(b"a")
                await writer.drain()
        except OSError:
            pass
        held.append(time.monotonic() - opened)
        writer.close()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


async def phones(port, seconds, tally, addresses):
    until = time.monotonic() + seconds
    jobs = []
    for phone in range(200):
        source = addresses(phone)
        number = phone % 12 + 1
        offset = (phone * POLL_S) / 200
        jobs.append(Poller(port, source, "/api/board", tally).run(until, POLL_S, offset))
        jobs.append(Poller(port, source, f"/api/participant/{number}", tally).run(until, POLL_S, offset + 0.01))
    await asyncio.gather(*jobs)


async def scene_phones(port, seconds, tally):
    await phones(port, seconds, tally, lambda phone: f"127.0.1.{phone + 1}")


async def scene_guests(port, seconds, tally):
    until = time.monotonic() + seconds
    jobs = []
    for phone in range(100):
        offset = (phone * POLL_S) / 100
        jobs.append(Poller(port, "127.0.0.50", "/api/board", tally).run(until, POLL_S, offset))
        jobs.append(Poller(port, "127.0.0.50", f"/api/participant/{phone % 12 + 1}", tally).run(until, POLL_S, offset))
    await asyncio.gather(*jobs)


async def scene_slow(port, seconds, tally, held):
    until = time.monotonic() + seconds
    attack = [trickle(port, "127.0.0.66", until, held) for _ in range(300)]
    # The phone starts once the attack has had time to take its slots.
    async def phone():
        await asyncio.sleep(2)
        await Poller(port, "127.0.0.77", "/api/board", tally).run(until, 0.25, 0)
    await asyncio.gather(phone(), *attack)


async def exchange(port, data, host="127.0.0.1", wait=3.0):
    """Sends `data` on a new connection: the statuses answered, and whether
    the server closed the connection within `wait` seconds."""
    reader, writer = await asyncio.open_connection(host, port)
    writer.write(data)
    got = b""
    closed = False
    try:
        while True:
            chunk = await asyncio.wait_for(reader.read(65536), wait)
            if not chunk:
                closed = True
                break
            got += chunk
    except (asyncio.TimeoutError, ConnectionResetError):
        pass
    writer.close()
    statuses = [int(code) for code in re.findall(rb"HTTP/1\.[01] (\d{3}) ", got)]
    return statuses, closed


async def scene_http(port):
    def get(path, version="1.1"):
        return f"GET {path} HTTP/{version}\r\nHost: b\r\n\r\n".encode()
    post = b"POST /api/board HTTP/1.1\r\nHost: b\r\nContent-Length: 2\r\n\r\n{}"
    lines = []
    statuses, closed = await exchange(port, get("/api/board") + post + get("/"))
    lines.append(f"GET POST GET: {statuses}, {'closed' if closed else 'left open'}")
    statuses, _ = await exchange(port, b"HEAD / HTTP/1.1\r\nHost: b\r\n\r\n")
    lines.append(f"HEAD: {statuses}")
    statuses, _ = await exchange(port, get(f"http://127.0.0.1:{port}/api/board"))
    lines.append(f"absolute form: {statuses}")
    statuses, closed = await exchange(port, get("/", "1.0"))
    lines.append(f"HTTP/1.0: {statuses}, {'closed' if closed else 'still open after 3 s'}")
    try:
        _, writer = await asyncio.wait_for(asyncio.open_connection("::1", port), 3)
        writer.close()
        lines.append("::1: reached")
    except (OSError, asyncio.TimeoutError):
        lines.append("::1: not reached")
    return "; ".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("driver")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--scene", default="phones,guests,slow")
    args = parser.parse_args()
    seconds = min(args.seconds, 120)  # bounded whatever is asked

    for scene in args.scene.split(","):
        server = subprocess.Popen([args.driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            port = int(server.stdout.readline().split()[1])
            before = cpu_seconds(server.pid)
            tally = Tally()
            held = []
            if scene == "phones":
                asyncio.run(scene_phones(port, seconds, tally))
            elif scene == "guests":
                asyncio.run(scene_guests(port, seconds, tally))
            elif scene == "slow":
                asyncio.run(scene_slow(port, seconds, tally, held))
            elif scene == "http":
                print(f"http: {asyncio.run(scene_http(port))}", flush=True)
                continue
            else:
                sys.exit(f"unknown scene {scene}")
            cpu = cpu_seconds(server.pid) - before
            extra = f"; slow connections held at most {max(held):.1f} s" if held else ""
            print(f"{scene}: {tally.line()}; server cpu {cpu / seconds * 100:.1f} % of a core{extra}", flush=True)
        finally:
            server.stdin.close()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


if __name__ == "__main__":
    main()
