#!/usr/bin/python3
"""Firmware files for the end-to-end checks, made the way the real tools lay them out.

  make_firmware.py zip PACKAGE.zip [FIRMWARE.bin]
      a Nordic application package: manifest, 6000 bytes of firmware and an init packet that
      declares the firmware's size; FIRMWARE.bin gets a copy of the firmware for comparison
  make_firmware.py gbl IMAGE.gbl [DAMAGED.gbl]
      a Silicon Labs OTA image: header tag, application tag, program data tag and the end tag with
      the CRC-32 of every byte before its value; DAMAGED.gbl gets a copy with one byte flipped
"""
import json
import random
import struct
import sys
import zipfile
import zlib


def varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def field_varint(number, value):
    return varint(number << 3) + varint(value)


def field_bytes(number, data):
    return varint((number << 3) | 2) + varint(len(data)) + data


def nordic_package(path, firmware_copy=None):
    firmware = bytes(random.Random(3).getrandbits(8) for _ in range(6000))
    init = field_varint(1, 1) + field_varint(2, 52) + field_varint(4, 0) + field_varint(7, len(firmware))
    packet = field_bytes(1, field_varint(1, 1) + field_bytes(2, init))
    manifest = {"manifest": {"application": {"bin_file": "app.bin", "dat_file": "app.dat"}}}
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("manifest.json", json.dumps(manifest))
        package.writestr("app.bin", firmware)
        package.writestr("app.dat", packet)
    if firmware_copy:
        with open(firmware_copy, "wb") as out:
            out.write(firmware)


def tag(tag_id, data):
    return struct.pack("<II", tag_id, len(data)) + data


def ota_image(path, damaged_copy=None):
    program = bytes(random.Random(5).getrandbits(8) for _ in range(3000))
    body = (tag(0x03A617EB, struct.pack("<II", 0x03000000, 0))
            + tag(0xF40A0AF4, struct.pack("<III", 32, 6, 0) + bytes(16))
            + tag(0xFE0101FE, struct.pack("<I", 0) + program))
    head = body + struct.pack("<II", 0xFC0404FC, 4)
    image = head + struct.pack("<I", zlib.crc32(head) & 0xFFFFFFFF)
    with open(path, "wb") as out:
        out.write(image)
    if damaged_copy:
        damaged = bytearray(image)
        damaged[100] ^= 0xFF
        with open(damaged_copy, "wb") as out:
            out.write(bytes(damaged))


if __name__ == "__main__":
    kinds = {"zip": nordic_package, "gbl": ota_image}
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    kinds[sys.argv[1]](*sys.argv[2:])
