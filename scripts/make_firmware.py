#!/usr/bin/python3
"""Firmware files laid out as the real tools make them: the samples that come with KORVANE and the
files of the end-to-end checks. Every file is the same on every run (fixed contents, no
compression, fixed dates in the package).

  make_firmware.py samples [FOLDER]
      the samples of assets/firmware_samples (or FOLDER): relay-2.1.gbl, an OTA image for the demo
      relay, and probe-1.8.zip, an application package for the demo temperature probe
  make_firmware.py zip PACKAGE.zip [FIRMWARE.bin]
      a Nordic application package: manifest, 6000 bytes of firmware and its init packet;
      FIRMWARE.bin gets a copy of the firmware for comparison
  make_firmware.py gbl IMAGE.gbl [DAMAGED.gbl]
      a Silicon Labs OTA image of 3000 bytes of program data; DAMAGED.gbl gets a copy with one
      byte flipped (its CRC no longer matches)

A package holds manifest.json and, for its application, the firmware (.bin) and the init packet
(.dat): a protocol-buffer Packet whose Command (op code INIT) carries the firmware version, the
hardware version 52, the required system part ("any", 0xFFFE), the image type (application), the
application size and the SHA-256 of the firmware. An OTA image is a sequence of tags (32-bit
little-endian id and length, then the payload): header, application, program data and the end tag
with the CRC-32 of every byte before its value.
"""
import hashlib
import json
import os
import random
import struct
import sys
import zipfile
import zlib

SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "assets", "firmware_samples")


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


def pattern(size, seed):
    return bytes(random.Random(seed).getrandbits(8) for _ in range(size))


def init_packet(firmware, version):
    digest = field_varint(1, 3) + field_bytes(2, hashlib.sha256(firmware).digest())  # SHA-256
    init = (field_varint(1, version)          # firmware version
            + field_varint(2, 52)             # hardware version
            + field_varint(3, 0xFFFE)         # any system part
            + field_varint(4, 0)              # application
            + field_varint(7, len(firmware))  # application size
            + field_bytes(8, digest))
    command = field_varint(1, 1) + field_bytes(2, init)  # op code INIT
    return field_bytes(1, command)


def write_package(path, firmware, version, stem):
    manifest = {"manifest": {"application": {"bin_file": stem + ".bin", "dat_file": stem + ".dat"}}}
    entries = [("manifest.json", json.dumps(manifest, indent=2, sort_keys=True).encode() + b"\n"),
               (stem + ".bin", firmware),
               (stem + ".dat", init_packet(firmware, version))]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as package:
        for name, data in entries:
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = 0o644 << 16
            package.writestr(entry, data)


def tag(tag_id, data):
    return struct.pack("<II", tag_id, len(data)) + data


def gbl_image(program, version):
    body = (tag(0x03A617EB, struct.pack("<II", 0x03000000, 0))                   # header: version 3, plain
            + tag(0xF40A0AF4, struct.pack("<III", 32, version, 0) + bytes(16))  # application
            + tag(0xFE0101FE, struct.pack("<I", 0) + program))                  # program data at 0
    head = body + struct.pack("<II", 0xFC0404FC, 4)
    return head + struct.pack("<I", zlib.crc32(head) & 0xFFFFFFFF)


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def samples(folder=SAMPLES):
    os.makedirs(folder, exist_ok=True)
    # versions as major << 16 | minor
    write(os.path.join(folder, "relay-2.1.gbl"), gbl_image(pattern(12000, 21), 0x00020001))
    write_package(os.path.join(folder, "probe-1.8.zip"), pattern(16000, 18), 0x00010008, "probe-1.8")


def nordic_package(path, firmware_copy=None):
    firmware = pattern(6000, 3)
    write_package(path, firmware, 1, "app")
    if firmware_copy:
        write(firmware_copy, firmware)


def ota_image(path, damaged_copy=None):
    image = gbl_image(pattern(3000, 5), 6)
    write(path, image)
    if damaged_copy:
        damaged = bytearray(image)
        damaged[100] ^= 0xFF
        write(damaged_copy, bytes(damaged))


if __name__ == "__main__":
    kinds = {"samples": (samples, 2, 3), "zip": (nordic_package, 3, 4), "gbl": (ota_image, 3, 4)}
    if len(sys.argv) < 2 or sys.argv[1] not in kinds or not kinds[sys.argv[1]][1] <= len(sys.argv) <= kinds[sys.argv[1]][2]:
        sys.exit(__doc__)
    kinds[sys.argv[1]][0](*sys.argv[2:])
