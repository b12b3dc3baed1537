#!/usr/bin/env bash
# Runs a batch file under DOSBox, headless and without sound, with FOLDER as
# drive C: and C:\ the current directory; DOSBox ends when the batch file
# does. Whatever the batch writes into C: is the result. With a third
# argument, that folder is drive D:.
#   dosbox_run.sh FOLDER BATCH.BAT [FOLDER_D]
set -euo pipefail
folder=$(cd "$1" && pwd)
batch=$2
mount_d=
if [ $# -ge 3 ]; then
  mount_d="mount d \"$(cd "$3" && pwd)\""
fi
conf="$folder/dosbox.conf"
cat > "$conf" <<CONF
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
[autoexec]
mount c "$folder"
$mount_d
c:
call $batch
exit
CONF
# A private home: DOSBox may write its own configuration file there.
export HOME="$folder/.home"
mkdir -p "$HOME"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
timeout 120 dosbox -conf "$conf" -exit > "$folder/dosbox.log" 2>&1
