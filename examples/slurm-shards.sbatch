#!/usr/bin/env bash
# One simulation as a Slurm job array of K shards and a merge job that runs when all of them
# have ended well. Submit it from the project directory with:
#   sbatch examples/slurm-shards.sbatch
# The array's first task submits the merge, which waits until every task of the array has ended.
# Shards that Slurm ends at the time limit (SIGTERM) write the state of the shoes they played, so
# the merge still gives a report of what was played; a shard that failed is named by the merge,
# and can be run again alone (the same simulate line with its --shard) before merging again.
#SBATCH --job-name=bj-shards
#SBATCH --array=0-15
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=02:00:00
#SBATCH --output=states/shard-%a.log
set -euo pipefail

shards=16                      # K: the size of the array above
bin=${SIM_BIN:-build/bin}
states=${SIM_STATES:-states}
here=examples
mkdir -p "$states"

if [ "${SLURM_ARRAY_TASK_ID}" -eq 0 ]; then
  # afterany: a task ended at the time limit counts too; the merge itself refuses a missing state.
  sbatch --dependency="afterany:${SLURM_ARRAY_JOB_ID}" --job-name=bj-merge --output="$states/merge.log" \
    --wrap="$bin/simulate merge --reports reports $states/shard-*.state"
fi

# exec: the shard's SIGTERM at the time limit reaches simulate, which ends the engine at its
# next shoe with the state of what was played.
exec "$bin/simulate" --build simstd --ini "$here/basic-s17-das.ini" \
  --shard "${SLURM_ARRAY_TASK_ID}/$shards" --state "$states/shard-${SLURM_ARRAY_TASK_ID}.state" \
  "$here/six-deck-s17-das.settings" "$here/multideck.tbl" "$here/COUNTS.DAT" </dev/null
