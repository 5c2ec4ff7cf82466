"""Instruction counts to the first paint and over the language switch,
under callgrind."""

import os
import re
import subprocess

from measuring.common import BREAKDOWN, HARNESS


class InstructionMeasures:
    """Instruction counts under callgrind."""

    def callgrind(self):
        """Instruction counts: to the first complete paint, and per switch."""
        out_dir = self.args.callgrind_dir
        os.makedirs(out_dir, exist_ok=True)
        self.callgrind_results = {}
        self.callgrind_fonts = {}
        self.switch_ir = {}
        n = self.args.callgrind_switches
        jobs = []
        for name in ("ours", "floor", "floor-css"):
            jobs.append(("start", name, ["first-paint"]))
        # The same start-up with the desktop's font set: the difference is
        # what the extra faces cost.
        if self.font_config:
            for name in ("ours", "floor"):
                jobs.append(("start-fonts", name, ["first-paint"]))
        for name in ("ours", "floor"):
            jobs.append(("switch", name, ["switch", str(n)]))
        running = []

        def finish(job, process, out, command):
            kind, name, _ = job
            stdout, stderr = process.communicate()
            dumps = {}
            for path in [out] + [f"{out}.{i}" for i in range(1, 4)]:
                if not os.path.exists(path):
                    continue
                desc, total = "", None
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        if line.startswith("desc: Trigger:"):
                            desc = line.split(":", 2)[2].strip()
                        elif line.startswith("totals:") or line.startswith("summary:"):
                            total = int(line.split()[1])
                if total is not None:
                    dumps[path] = (desc, total)
            if process.returncode != 0 or not dumps:
                self.failures.append(f"callgrind of {name} ({kind}): {stderr.strip()[-300:]}")
                return
            if kind == "start-fonts":
                self.callgrind_fonts[name] = dumps[out][1]
            elif kind == "start":
                self.callgrind_results[name] = {"total": dumps[out][1], "file": out,
                                                "functions": self.inclusive(out), "objects": self.by_object(out)}
            else:
                part = next((p for p, (d, _) in dumps.items() if "switches" in d), None)
                if part is None:
                    self.failures.append(f"callgrind of {name} ({kind}): no dump of the switches")
                    return
                counted = n - 2
                self.switch_ir[name] = {"per_switch": dumps[part][1] / counted, "counted": counted, "file": part,
                                        "functions": {k: v / counted for k, v in self.inclusive(part).items()}}

        for job in jobs:
            kind, name, args = job
            program, extra = HARNESS[name]
            out = os.path.join(out_dir, f"callgrind.{kind}.{name}.out")
            for stale in [out] + [f"{out}.{i}" for i in range(1, 4)]:
                if os.path.exists(stale):
                    os.remove(stale)
            command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                       os.path.join(self.bin, program)] + args + extra
            self.commands[f"callgrind-{kind}-{name}"] = command
            # Instruction counts do not depend on what else runs, so two
            # programs are counted at once.
            if len(running) == 2:
                finish(*running.pop(0))
            env = dict(self.env)
            if kind == "start-fonts":
                env["FONTCONFIG_FILE"] = self.font_config
            process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True)
            running.append((job, process, out, command))
        while running:
            finish(*running.pop(0))

    def annotate(self, out, inclusive):
        done = subprocess.run(["callgrind_annotate", f"--inclusive={'yes' if inclusive else 'no'}",
                               "--threshold=100", "--auto=no", out],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        rows = []
        for line in done.stdout.splitlines():
            m = re.match(r"^\s*([\d,]+)\s+\([^)]*\)\s+(.*)$", line)
            if m:
                rows.append((int(m.group(1).replace(",", "")), m.group(2)))
        return rows

    def inclusive(self, out):
        rows = self.annotate(out, True)
        found = {}
        for label, pattern in BREAKDOWN:
            for ir, where in rows:
                function = re.sub(r"^[^:]*:", "", where.split(" [")[0], count=1)
                # A recursive entry ('2) is already inside the outermost one.
                if re.search(r"'\d+$", function):
                    continue
                if re.match(pattern, function):
                    found[label] = found.get(label, 0) + ir
        return found

    def by_object(self, out):
        """Self cost per shared object, read from the callgrind file itself."""
        names = {}
        totals = {}
        current = "(unknown)"
        skip_next_cost = False

        def resolve(reference):
            m = re.match(r"^\((\d+)\)\s*(.*)$", reference)
            if not m:
                return reference.strip()
            if m.group(2):
                names[m.group(1)] = m.group(2).strip()
            return names.get(m.group(1), "(unknown)")

        with open(out, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("ob="):
                    current = resolve(line[3:])
                elif line.startswith("cob="):
                    resolve(line[4:])
                elif line.startswith("calls="):
                    # The cost line after a call is the callee's inclusive cost.
                    skip_next_cost = True
                elif line[:1].isdigit() or line[:1] in "+-*":
                    if skip_next_cost:
                        skip_next_cost = False
                        continue
                    fields = line.split()
                    if len(fields) >= 2:
                        obj = re.sub(r"\.so[.\d]*$", "", os.path.basename(current))
                        totals[obj] = totals.get(obj, 0) + int(fields[1])
        return totals

    # --- (c) and (d): switching and memory --------------------------------
