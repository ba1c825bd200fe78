#!/usr/bin/env bash
# Rebuilds the seed corpus of fuzz/corpus from the examples and the test fixtures, with the programs
# of a build's bin directory (default build/bin): settings records and texts, ini files, playing
# tables, COUNTS.DAT, and postponed files of simstd and simcov saved after a few shoes.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
corpus=fuzz/corpus
# Seeds written by hand (hand-*) and inputs that once made a target fail (regression-*) stay.
mkdir -p "$corpus"
find "$corpus" -type f ! -name 'hand-*' ! -name 'regression-*' -delete
mkdir -p "$corpus"/{settings_record,settings_text,ini_file,tables,counts,resume,resume_simcov,shard_state,shard_state_simcov,results_twin}

for text in examples/*.settings; do
  name=$(basename "$text" .settings)
  cp "$text" "$corpus/settings_text/$name.txt"
  "$bin/mksettings" "$text" "$corpus/settings_record/$name.rec" >/dev/null
done
# A payoff the record cannot hold goes to an extensions file beside it, which is no seed.
rm -f "$corpus/settings_record/Extensions.\$\$\$"
"$bin/mksettings" --template > "$corpus/settings_text/template.txt"
for ini in examples/*.ini; do cp "$ini" "$corpus/ini_file/"; done
printf 'SCRFILE = TABLES.TBL\r\r\nDAS = TRUE\rH17 = FALSE\r\n' > "$corpus/ini_file/cr-cr-lf.ini"
for tables in examples/*.tbl tests/fixtures/tables/*.tbl; do cp "$tables" "$corpus/tables/"; done
cp examples/COUNTS.DAT "$corpus/counts/COUNTS.DAT"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An engine's inputs in $work for the Hi-Lo example: its settings (with maxShoes = $1 when given),
# tables, counting systems and ini file.
hilo_inputs() {
  rm -rf "$work"/*
  mkdir -p "$work/rep" "$work/post"
  if [ -n "${1:-}" ]; then
    sed "s/^maxShoes.*/maxShoes = $1/" examples/hilo-1-12.settings > "$work/hilo.settings"
  else
    cp examples/hilo-1-12.settings "$work/hilo.settings"
  fi
  "$bin/mksettings" "$work/hilo.settings" "$work/Settings.\$\$\$" >/dev/null
  cp examples/hilo.tbl "$work/TABLES.TBL"
  cp examples/COUNTS.DAT "$work/COUNTS.DAT"
  printf 'SCRFILE=TABLES.TBL\r\nDAS=TRUE\r\nH17=FALSE\r\nSURRENDER=TRUE\r\n' > "$work/KVT_SC.INI"
}
# A postponed simulation: Hi-Lo with index plays, postponed at the fourth shoe as number 1.
for program in simstd simcov; do
  hilo_inputs
  (cd "$work" && printf 'xxxPY1\r' | "$bin/$program" KVT_SC.INI rep/ post/ >/dev/null)
  target=resume
  [ "$program" = simcov ] && target=resume_simcov
  cp "$work/post/POSTPONE.001" "$corpus/$target/postponed.001"
done
# The state of a shard: the Hi-Lo run as the one shard of a set of one, 20 shoes.
for program in simstd simcov; do
  hilo_inputs 20
  printf 'generator = philox\nshard = 0/1\nstateFile = STATE.0\n' > "$work/Extensions.\$\$\$"
  (cd "$work" && "$bin/$program" KVT_SC.INI rep/ post/ </dev/null >/dev/null)
  target=shard_state
  [ "$program" = simcov ] && target=shard_state_simcov
  # The target seals its input with the checksum itself: the seed is the state without it.
  head -c -8 "$work/STATE.0" > "$corpus/$target/state.0"
done
# The results twins of a short Hi-Lo run of simstd and of simcov, 20 shoes.
for program in simstd simcov; do
  hilo_inputs 20
  printf 'resultsTwins = 1\n' > "$work/Extensions.\$\$\$"
  (cd "$work" && "$bin/$program" KVT_SC.INI rep/ post/ </dev/null >/dev/null)
  cp "$work"/rep/*.json "$corpus/results_twin/$program.json"
done
echo "seeds written to $corpus"
