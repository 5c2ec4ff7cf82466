"""The in-process harness: memory after start, window switching, memory over
many switches, and the faces installed."""

import os

from measuring.common import HARNESS, key_values, summary


class InProcessMeasures:
    """Measurements through the in-process harness."""

    def harness(self, name, args, timeout=900):
        program, extra = HARNESS[name]
        command = [os.path.join(self.bin, program)] + args + extra
        done = self.run(command, timeout=timeout)
        if done.returncode != 0:
            self.failures.append(f"{' '.join(command)}: {done.stderr.strip()[-300:]}")
            return None, command
        return key_values(done.stdout), command

    def memory_at_start(self):
        runs = 1 if self.args.smoke else 7
        peaks = {"ours": [], "floor": [], "floor-css": []}
        for _ in range(runs):
            for name in peaks:
                values, command = self.harness(name, ["first-paint"])
                self.commands[f"memory-start-{name}"] = command
                if values:
                    peaks[name].append(int(values["start_vmhwm_kib"]))
        self.memory_start = {name: summary(v) for name, v in peaks.items()}

    def switching(self):
        rounds = 1 if self.args.smoke else 2
        count = 2 if self.args.smoke else self.args.switches // rounds
        times = {name: [] for name in HARNESS}
        # Rounds of every subject in turn, so that a change in the machine's
        # load during the run falls on all of them alike.
        for _ in range(rounds):
            for name in HARNESS:
                values, command = self.harness(name, ["switch", str(count)])
                self.commands[f"switch-{name}"] = command
                if values and values.get("switch_times_ms"):
                    times[name] += [float(t) for t in values["switch_times_ms"].split(",")]
        self.switch_results = {name: summary(t) for name, t in times.items() if t}

    def long_run(self):
        count = 4 if self.args.smoke else self.args.long_switches
        self.long_results = {}
        for name in ("ours", "floor"):
            values, command = self.harness(name, ["switch", str(count)])
            self.commands[f"long-{name}"] = command
            if values:
                self.long_results[name] = values

    # --- the report ------------------------------------------------------

    def count_faces(self):
        self.faces = {}
        for name, extra in (("machine", {}), ("fonts", {"FONTCONFIG_FILE": self.font_config} if self.font_config else None)):
            if extra is None:
                continue
            done = self.run(["fc-list", "--format", "%{file}:%{index}\\n"], extra_env=extra)
            self.faces[name] = len(set(done.stdout.split()))
