#!/usr/bin/python3
"""A TCP proxy for FTP on 127.0.0.1 that holds back everything passing either
way by --delay milliseconds, as a long link would. The data connections go
through it too: it answers EPSV and PASV replies with ports of its own.

Prints "PORT <n>" once it listens; ends when its parent process goes away.
"""

import argparse
import asyncio
import os
import re
import time

EPSV = re.compile(rb"^229 (.*)\(\|\|\|(\d+)\|\)", re.M)
PASV = re.compile(rb"^227 (.*)\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", re.M)


async def carry(reader, writer, delay, rewrite=None):
    """Copies reader to writer, each chunk `delay` seconds after it came,
    in order."""
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                try:
                    writer.write_eof()
                except OSError:
                    pass
                return
            writer.write(data)
            await writer.drain()

    sender = asyncio.ensure_future(deliver())
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            if rewrite:
                data = await rewrite(data)
            queue.put_nowait((time.monotonic() + delay, data))
    except OSError:
        pass
    queue.put_nowait((time.monotonic() + delay, None))
    try:
        await sender
    except OSError:
        pass


async def relay(client_reader, client_writer, target_port, delay, control):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.close()
        return

    async def rewrite(data):
        m = EPSV.search(data)
        if m:
            port = await listen(int(m.group(2)), delay, False)
            return data[: m.start(2)] + str(port).encode() + data[m.end(2):]
        m = PASV.search(data)
        if m:
            target = int(m.group(6)) * 256 + int(m.group(7))
            port = await listen(target, delay, False)
            repl = b"127,0,0,1,%d,%d" % (port // 256, port % 256)
            return data[: m.start(2)] + repl + data[m.end(7):]
        return data

    await asyncio.gather(
        carry(client_reader, server_writer, delay),
        carry(server_reader, client_writer, delay, rewrite if control else None),
    )
    for w in (client_writer, server_writer):
        w.close()


async def listen(target_port, delay, control):
    """A port of the proxy that relays to target_port; a data port serves one
    connection."""
    server = None

    async def handle(reader, writer):
        if not control:
            server.close()
        await relay(reader, writer, target_port, delay, control)

    server = await asyncio.start_server(handle, "127.0.0.1", 0)
    return server.sockets[0].getsockname()[1]


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", type=int, required=True)
    parser.add_argument("--delay", type=float, required=True, help="milliseconds each way")
    args = parser.parse_args()
    port = await listen(args.target, args.delay / 1000.0, True)
    print("PORT %d" % port, flush=True)
    parent = os.getppid()
    while os.getppid() == parent:
        await asyncio.sleep(0.5)


if __name__ == "__main__":
    asyncio.run(main())
