#!/usr/bin/env python3
"""The README's recipe for an archive larger than one machine, as the engine tests run it.

    readme_recipe.py README ARCHIVE CORES STEP...

Prints a bash script of the README's block (the ```sh block that holds `--sshloginfile`):
its first paragraph, which goes to the archive and lists the shards, then each STEP, a
paragraph named by the first words of its comment (`parallel`, `slurm`, `again`, `top`,
`merge`). The only changes to the README's text: the archive's path for /archive, and
CORES for the 16 cores per task. Both must be found, so that the README can't drift away
from what the tests run without a test failing.
"""
import re
import sys

# A step's name and the start of the comment that opens its paragraph in the README.
STEPS = {
    "parallel": "# GNU parallel",
    "slurm": "# or a Slurm job array",
    "again": "# a shard whose task failed",
    "top": "# files in ",
    "merge": "morvanik-cli --merge",
}


def recipe_block(readme):
    for block in re.findall(r"```sh\n(.*?)```", readme, re.S):
        if "--sshloginfile" in block:
            return block
    sys.exit("readme_recipe.py: no ```sh block with --sshloginfile in the README")


def replace_each(text, old, new):
    if text.count(old) < 1:
        sys.exit("readme_recipe.py: the recipe no longer holds %r" % old)
    return text.replace(old, new)


def step_paragraph(paragraphs, step):
    found = [p for p in paragraphs[1:] if p.startswith(STEPS[step])]
    if len(found) != 1:
        sys.exit("readme_recipe.py: the recipe has %d paragraphs for %s" % (len(found), step))
    return found[0]


def main():
    readme_path, archive, cores, steps = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(readme_path, encoding="utf-8") as readme:
        block = recipe_block(readme.read())
    block = replace_each(block, "/archive", archive)
    block = replace_each(block, "cores=16 ", "cores=%s " % cores)
    paragraphs = block.strip("\n").split("\n\n")
    script = ["set -euo pipefail", paragraphs[0]]
    for step in steps:
        paragraph = step_paragraph(paragraphs, step)
        if step == "again":
            # Run again in a shell of its own, the task needs the job the array ran.
            slurm = step_paragraph(paragraphs, "slurm")
            script.append(slurm[:slurm.index("\nsbatch ")])
        script.append(paragraph)
    print("\n\n".join(script))


if __name__ == "__main__":
    main()
