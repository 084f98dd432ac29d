#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A GSM modem for the SMS tests, on a pseudo-terminal pair made by socat.

The program under test opens --port as its modem's serial port. The modem answers the AT
dialogue of a phone library in PDU mode: identification, SIM state (--pin CODE asks for a PIN,
--no-sim has none), message storage (AT+CPMS, AT+CMGL, AT+CMGR, AT+CMGD), new-message notices
(+CMTI after AT+CNMI) and sending (AT+CMGS with the PDU ended by Ctrl-Z). Commands come one a
line on the unix socket --control; each is answered with one line, "ok" and what was asked for:

  deliver NUMBER REF COUNT PART HEXTEXT   stores a received UCS-2 message (REF -1: no part
                                          header) and announces it with +CMTI
  report NUMBER                           stores a delivery report and announces it
  sent                                    the messages received by AT+CMGS so far, one JSON
                                          object each, joined by '|'
  stored                                  how many messages the modem still holds
  fail CODE                               the next AT+CMGS answers +CMS ERROR: CODE
  log                                     the commands received so far, joined by '|'
  mute / unmute                           stops / resumes answering (a modem that never answers)
  unplug / plug                           the port goes away / comes back, as a USB cable pulled
  quit                                    ends the modem

"ready" on standard output tells that the port exists and the control socket listens.
"""
import json

from fake_modem import PtyModem, arguments, serve

CTRL_Z = 0x1A


def semi_octets(digits):
    if len(digits) % 2:
        digits += "F"
    return "".join(digits[i + 1] + digits[i] for i in range(0, len(digits), 2))


def address(number):
    kind = "91" if number.startswith("+") else "81"
    digits = number.lstrip("+")
    return "%02X%s%s" % (len(digits), kind, semi_octets(digits))


TIMESTAMP = semi_octets("260105080102") + "00"


def deliver_pdu(number, text_hex, ref, count, part):
    udh = ""
    if ref >= 0:
        udh = "050003%02X%02X%02X" % (ref, count, part)
    first = 0x04 | (0x40 if udh else 0)
    ud = udh + text_hex
    return "%02X%s00%s%s%02X%s" % (first, address(number), "08", TIMESTAMP, len(ud) // 2, ud)


def report_pdu(number):
    return "0601%s%s%s00" % (address(number), TIMESTAMP, TIMESTAMP)


def decode_submit(pdu):
    data = bytes.fromhex(pdu)
    i = 1 + data[0]  # the SMS centre's address
    first = data[i]
    i += 2  # first octet, message reference
    digits = data[i]
    kind = data[i + 1]
    raw = data[i + 2:i + 2 + (digits + 1) // 2].hex().upper()
    number = "".join(raw[j + 1] + raw[j] for j in range(0, len(raw), 2))[:digits]
    if kind == 0x91:
        number = "+" + number
    i += 2 + (digits + 1) // 2
    dcs = data[i + 1]
    i += 2
    vpf = (first >> 3) & 3
    i += {0: 0, 2: 1}.get(vpf, 7)
    length = data[i]
    ud = data[i + 1:]
    result = {"number": number, "dcs": dcs, "udh": "", "text": ""}
    if first & 0x40:
        result["udh"] = ud[:ud[0] + 1].hex().upper()
        ud = ud[ud[0] + 1:]
    if dcs & 0x0C == 0x08:
        result["text"] = ud.decode("utf-16-be")
    else:
        result["septets"] = length
    return result


class GsmModem(PtyModem):
    def __init__(self, args):
        super().__init__(args.port)
        self.pin = args.pin
        self.no_sim = args.no_sim
        self.echo = True
        self.muted = args.mute
        self.pending = b""
        self.pdu_length = None
        self.log = []
        self.stored = {}
        self.next_index = 1
        self.sent = []
        self.fail = None
        self.reference = 0
        self.charset = b"GSM"

    def plug(self):
        super().plug()
        self.echo, self.pending, self.pdu_length = True, b"", None

    def answer(self, *lines):
        self.write(b"".join(b"\r\n" + line + b"\r\n" for line in lines))

    def received(self, data):
        for byte in data:
            if self.pdu_length is not None:
                if byte == CTRL_Z:
                    self.submit(self.pending.strip().decode("latin-1"))
                    self.pending, self.pdu_length = b"", None
                elif byte == 0x1B:
                    self.pending, self.pdu_length = b"", None
                else:
                    self.pending += bytes([byte])
                continue
            self.command_byte(byte)

    def submit(self, pdu):
        self.log.append("PDU")
        if self.fail is not None:
            code, self.fail = self.fail, None
            self.answer(b"+CMS ERROR: %d" % code)
            return
        self.sent.append(decode_submit(pdu))
        self.reference = (self.reference + 1) % 256
        self.answer(b"+CMGS: %d" % self.reference, b"OK")

    def store(self, pdu):
        index = self.next_index
        self.next_index += 1
        self.stored[index] = pdu
        self.write(b'\r\n+CMTI: "SM",%d\r\n' % index)

    def listing(self, index):
        pdu = self.stored[index]
        return b"+CMGL: %d,0,,%d" % (index, len(pdu) // 2), pdu.encode()

    def command(self, command):
        self.log.append(command.decode("latin-1"))
        if self.muted:
            return
        if self.echo:
            self.write(command + b"\r")
        upper = command.upper()
        ready = not self.no_sim and self.pin is None
        if upper.startswith(b"ATE0"):
            self.echo = False
            self.answer(b"OK")
        elif upper.startswith(b"ATE1"):
            self.echo = True
            self.answer(b"OK")
        elif upper in (b"AT", b"ATZ", b"AT+CFUN=1", b"AT+CMGF=0") or upper.startswith(b"AT+CMEE") \
                or upper.startswith(b"AT+CNMI=") and upper != b"AT+CNMI=?":
            self.answer(b"OK")
        elif upper.startswith(b"AT+CSCS=\"") :
            self.charset = command[9:].strip(b'"')
            self.answer(b"OK")
        elif upper == b"AT+CSCS?":
            self.answer(b'+CSCS: "%s"' % self.charset, b"OK")
        elif upper == b"AT+CSCS=?":
            self.answer(b'+CSCS: ("GSM","IRA","UCS2")', b"OK")
        elif upper in (b"AT+CGMI", b"AT+GMI"):
            self.answer(b"Acme", b"OK")
        elif upper in (b"AT+CGMM", b"AT+GMM"):
            self.answer(b"M35", b"OK")
        elif upper in (b"AT+CGMR", b"AT+GMR"):
            self.answer(b"1.2", b"OK")
        elif upper in (b"AT+CGSN", b"AT+GSN"):
            self.answer(b"356938035643809", b"OK")
        elif upper == b"AT+CNMI=?":
            self.answer(b"+CNMI: (0-2),(0-3),(0-3),(0-2),(0,1)", b"OK")
        elif upper == b"AT+CPIN?":
            if self.no_sim:
                self.answer(b"+CME ERROR: 10")
            else:
                self.answer(b"+CPIN: READY" if self.pin is None else b"+CPIN: SIM PIN", b"OK")
        elif upper.startswith(b"AT+CPIN="):
            code = command[8:].strip(b'"').decode("latin-1")
            if self.pin is not None and code == self.pin:
                self.pin = None
                self.answer(b"OK")
            else:
                self.answer(b"+CME ERROR: 16")
        elif not ready and (upper.startswith(b"AT+CMG") or upper.startswith(b"AT+CPMS")
                            or upper.startswith(b"AT+CSCA")):
            self.answer(b"+CME ERROR: %d" % (10 if self.no_sim else 11))
        elif upper == b"AT+CPMS=?":
            self.answer(b'+CPMS: ("SM"),("SM"),("SM")', b"OK")
        elif upper.startswith(b"AT+CPMS"):
            n = len(self.stored)
            self.answer(b'+CPMS: "SM",%d,30,"SM",%d,30,"SM",%d,30' % (n, n, n) if upper.endswith(b"?")
                        else b"+CPMS: %d,30,%d,30,%d,30" % (n, n, n), b"OK")
        elif upper == b"AT+CSCA?":
            self.answer(b'+CSCA: "+8613800100500",145', b"OK")
        elif upper == b"AT+CSQ":
            self.answer(b"+CSQ: 20,99", b"OK")
        elif upper == b"AT+COPS?":
            self.answer(b'+COPS: 0,0,"CHINA MOBILE"', b"OK")
        elif upper == b"AT+CREG?":
            self.answer(b"+CREG: 0,1", b"OK")
        elif upper.startswith(b"AT+CMGL"):
            lines = []
            for index in sorted(self.stored):
                lines.extend(self.listing(index))
            self.answer(*(lines + [b"OK"]))
        elif upper.startswith(b"AT+CMGR="):
            index = int(upper[8:])
            if index in self.stored:
                pdu = self.stored[index]
                self.answer(b"+CMGR: 0,,%d" % (len(pdu) // 2), pdu.encode(), b"OK")
            else:
                self.answer(b"+CMS ERROR: 321")
        elif upper.startswith(b"AT+CMGD="):
            index = int(upper[8:].split(b",")[0])
            self.stored.pop(index, None)
            self.answer(b"OK")
        elif upper.startswith(b"AT+CMGS="):
            self.pdu_length = int(upper[8:])
            self.pending = b""
            self.write(b"\r\n> ")
        else:
            self.answer(b"ERROR")

    def control(self, line):
        words = line.split()
        if not words:
            return "error"
        if words[0] == "deliver" and len(words) == 6:
            self.store("00" + deliver_pdu(words[1], words[5], int(words[2]), int(words[3]), int(words[4])))
        elif words[0] == "report" and len(words) == 2:
            self.store("00" + report_pdu(words[1]))
        elif words[0] == "sent":
            return "ok " + "|".join(json.dumps(s, ensure_ascii=True) for s in self.sent)
        elif words[0] == "stored":
            return "ok %d" % len(self.stored)
        elif words[0] == "fail" and len(words) == 2:
            self.fail = int(words[1])
        else:
            return self.common_control(words)
        return "ok"


def main():
    parser = arguments()
    parser.add_argument("--pin")
    parser.add_argument("--no-sim", action="store_true")
    parser.add_argument("--mute", action="store_true")
    args = parser.parse_args()
    serve(GsmModem(args), args.control)


if __name__ == "__main__":
    main()
