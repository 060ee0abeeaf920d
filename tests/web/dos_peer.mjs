// The peer the page's cost is held to: a DOS emulator in a page (js-dos from npm, its DOSBox
// backend loaded from the package's own files) running a tiny mode 13h program of our own,
// which draws a still picture and then waits for keys for ever.
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

// STILL.COM, by hand: mode 13h; display memory filled, each byte the exclusive or of its
// offset's two bytes; then the BIOS's key wait, again and again.
const kStillProgram = [
    0xB8, 0x13, 0x00,  // mov ax, 13h
    0xCD, 0x10,        // int 10h
    0xB8, 0x00, 0xA0,  // mov ax, 0A000h
    0x8E, 0xC0,        // mov es, ax
    0x31, 0xFF,        // xor di, di
    0x89, 0xF8,        // fill: mov ax, di
    0x30, 0xE0,        // xor al, ah
    0xAA,              // stosb
    0x85, 0xFF,        // test di, di
    0x75, 0xF7,        // jnz fill
    0xB4, 0x00,        // wait: mov ah, 0
    0xCD, 0x16,        // int 16h
    0xEB, 0xFA,        // jmp wait
];

const kDosboxConf = '[cpu]\ncycles=auto\n[autoexec]\nmount c .\nc:\nSTILL.COM\n';

const kCrcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k)
        c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const byte of bytes)
        c = kCrcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
}

// A zip archive of the files as they are (stored), which is what a js-dos bundle is.
function storedZip(files) {
    const parts = [], directory = [];
    let offset = 0;
    for (const [name, data] of files) {
        const nameBytes = Buffer.from(name);
        const crc = crc32(data);
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034B50, 0);
        local.writeUInt16LE(20, 4);
        local.writeUInt32LE(crc, 14);
        local.writeUInt32LE(data.length, 18);
        local.writeUInt32LE(data.length, 22);
        local.writeUInt16LE(nameBytes.length, 26);
        parts.push(local, nameBytes, data);
        const central = Buffer.alloc(46);
        central.writeUInt32LE(0x02014B50, 0);
        central.writeUInt16LE(20, 4);
        central.writeUInt16LE(20, 6);
        central.writeUInt32LE(crc, 16);
        central.writeUInt32LE(data.length, 20);
        central.writeUInt32LE(data.length, 24);
        central.writeUInt16LE(nameBytes.length, 28);
        central.writeUInt32LE(offset, 42);
        directory.push(central, nameBytes);
        offset += local.length + nameBytes.length + data.length;
    }
    const central = Buffer.concat(directory);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054B50, 0);
    end.writeUInt16LE(files.length, 8);
    end.writeUInt16LE(files.length, 10);
    end.writeUInt32LE(central.length, 12);
    end.writeUInt32LE(offset, 16);
    return Buffer.concat([...parts, central, end]);
}

const kPage = `<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="js-dos/js-dos.css"><script src="js-dos/js-dos.js"></script></head>
<body style="margin:0; background:#000"><div id="dos" style="width:960px; height:720px"></div>
<script>Dos(document.getElementById('dos'), {url: 'still.jsdos', pathPrefix: 'js-dos/emulators/',
    autoStart: true, kiosk: true, backend: 'dosbox', noCloud: true, noNetworking: true});</script>
</body></html>`;

// A folder to serve: the page, the bundle, and the package's own files beside them. Answers
// the folder, and a function that removes it.
export async function makePeerFolder() {
    const folder = await fs.mkdtemp(path.join(os.tmpdir(), 'zorv-dos-peer-'));
    const here = path.dirname(fileURLToPath(import.meta.url));
    await fs.symlink(path.join(here, 'node_modules/js-dos/dist'), path.join(folder, 'js-dos'));
    await fs.writeFile(path.join(folder, 'still.jsdos'), storedZip([
        ['.jsdos/dosbox.conf', Buffer.from(kDosboxConf)], ['STILL.COM', Buffer.from(kStillProgram)]]));
    await fs.writeFile(path.join(folder, 'index.html'), kPage);
    return {folder, remove: () => fs.rm(folder, {recursive: true, force: true})};
}
