#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the system voice prompts in resources/prompts/ (8 kHz, mono, 16-bit PCM wave, the
# format the voice box plays). The files are committed; run this only to change a prompt's words.
# Needs espeak-ng and sox. The names and words here must stay in step with
# src/data/VoicePromptSeed.cpp, which files them as speech_files rows.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/prompts
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -D: no dither, so the same words always give the same bytes.
to_prompt_format=(-D -b 16 -e signed-integer -c 1)

# say NAME TEXT: speech, with a little silence before and after. The pinyin variant of the
# Mandarin voice: the plain one reads its own pinyin transliteration of the characters as English.
say() {
    espeak-ng -v cmn-latn-pinyin -s 150 -w "$tmp/raw.wav" "$2"
    sox "$tmp/raw.wav" "${to_prompt_format[@]}" "$out/$1.wav" norm -3 rate 8000 pad 0.2 0.3
}

# say_then_beep NAME TEXT: speech followed by the tone after which the caller speaks.
say_then_beep() {
    say "$1" "$2"
    sox -n "${to_prompt_format[@]}" -r 8000 "$tmp/beep.wav" synth 0.4 sine 1000 gain -6 fade 0.01 0.4 0.01
    sox -D "$out/$1.wav" "$tmp/beep.wav" "$out/$1.tmp.wav"
    mv "$out/$1.tmp.wav" "$out/$1.wav"
}

say welcome "您好，欢迎致电本店。"
say menu_message_system "留言或收听留言，请按9。"
say mailbox_greeting "您好，电话暂时无人接听。"
say menu_leave_message "留言请按1。"
say menu_listen_messages "收听留言请按2。"
say_then_beep record_after_tone "请在提示音后开始留言，留言完毕请按井号键或挂机。"
say enter_box_number "请输入信箱号码，以井号键结束。"
say enter_password "请输入密码，以井号键结束。"
say wrong_box_or_password "信箱号码或密码错误，请重新输入信箱号码，以井号键结束。"
say no_new_message "您没有新的留言。"
say playback_next "下一条请按1。"
say playback_repeat "重听请按2。"
say playback_previous "上一条请按3。"
say playback_last "最后一条请按4。"
say playback_first "第一条请按5。"
say playback_mark_heard "标记为已听请按6。"
say back_to_mailbox_menu "返回留言菜单请按9。"
