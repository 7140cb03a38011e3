#!/usr/bin/python3
# How the zirar.switch backup scales over a fleet: one simulated switch alone, then twenty with
# forks 10, in the same run; prints the time and CPU of each and their ratio, the same for a module
# that does nothing (ansible.builtin.ping: Ansible's own cost, the floor), and where one switch's
# time goes (Ansible, zvctl's process start, its login, the transfer).
#
#   python3 bench/fleet/backup_fleet.py BUILD_DIR [SWITCHES] [FORKS]
import os
import resource
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "ansible"))
import fleet  # noqa: E402

# The backup task alone: the play keeps no result files, whose writing would be timed too.
PLAY = fleet.play("backup", """
slots: [A]
archive: true
dest: "{{ playbook_dir }}/copies/{{ inventory_hostname }}"
""", keep_result=False)
# The floor: the same fleet running a module that does nothing (Ansible's own cost per host).
FLOOR = "- hosts: switches\n  gather_facts: false\n  tasks:\n    - ansible.builtin.ping:\n"


def backup(workdir, switches, forks, play=PLAY):
    """Runs the play over the switches: (seconds, CPU seconds of everything it started)."""
    fleet.inventory(os.path.join(workdir, "hosts"), dict((s.name, dict(sim_port=s.port)) for s in switches))
    with open(os.path.join(workdir, "play.yml"), "w") as f:
        f.write(play)
    shutil.rmtree(os.path.join(workdir, "copies"), ignore_errors=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    rc, out = fleet.playbook(workdir, ["-i", "hosts", "play.yml", "--forks", str(forks)],
                             env={"ZIRAR_SWITCH_PASSWORD": fleet.PASSWORD})
    elapsed = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    recap = fleet.recap(out)
    changed = 1 if play == PLAY else 0
    if rc != 0 or len(recap) != len(switches) or any(v["changed"] != changed for v in recap.values()):
        sys.exit("backup failed:\n" + out)
    return elapsed, cpu


def timed(cmd, env=None, runs=3):
    """The median wall time of a command, in seconds."""
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.monotonic() - start)
    return sorted(times)[len(times) // 2]


def breakdown(workdir, switch):
    """Where one switch's backup spends its time: Ansible's start and its run of a task that does
    nothing, then zvctl's process start, login and transfer."""
    program = os.path.join(workdir, "program")
    home = os.path.dirname(os.path.realpath(os.environ["ZVCTL"]))
    if not os.path.isdir(program):
        for part in ("ini", "Template"):
            shutil.copytree(os.path.join(home, part), os.path.join(program, part))
    zvctl = [os.environ["ZVCTL"], "--program-dir", program, "--lang", "1", "--json"]
    device = ["--host", "127.0.0.1", "--port", str(switch.port), "--user", "admin"]
    env = dict(os.environ, ZVCTL_PASSWORD=fleet.PASSWORD, TMPDIR=workdir)
    fleet.inventory(os.path.join(workdir, "hosts"), {switch.name: dict(sim_port=switch.port)})
    with open(os.path.join(workdir, "noop.yml"), "w") as f:
        f.write("- hosts: switches\n  gather_facts: false\n  tasks:\n    - ansible.builtin.ping:\n")
    start = time.monotonic()
    fleet.playbook(workdir, ["-i", "hosts", "noop.yml"])
    noop = time.monotonic() - start
    started = timed(zvctl + ["--version"], env)
    login = timed(zvctl + ["login"] + device, env)
    download = timed(zvctl + ["download", "A", "--dest", os.path.join(workdir, "A.ipzip")] + device, env)
    print("where one switch's time goes (median of 3)")
    print("%-34s %8.2f s" % ("ansible-playbook, one no-op task", noop))
    print("%-34s %8.2f s" % ("zvctl process start", started))
    print("%-34s %8.2f s" % ("zvctl login (start + login)", login))
    print("%-34s %8.2f s" % ("zvctl download A (+ transfer)", download))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    forks = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    os.environ.setdefault("ZVCTL", os.path.join(build, "program", "zvctl"))
    os.environ.setdefault("ZVSWITCH_SIM", os.path.join(build, "program", "zvswitch-sim"))
    if not shutil.which("ansible-playbook"):
        sys.exit("ansible-playbook is missing (scripts/bootstrap.sh installs ansible-core)")
    workdir = fleet.new_workdir("zirar-bench-")
    switches = []
    try:
        switches = [fleet.Switch(workdir, "sw%02d" % i) for i in range(count)]
        one, one_cpu = backup(workdir, switches[:1], 1)
        many, many_cpu = backup(workdir, switches, forks)
        per_switch = many / count
        print("backup of slot A, ansible-playbook with zirar.switch.backup (archive); %d cores" % os.cpu_count())
        print("%-34s %8.2f s  (CPU %.2f s)" % ("1 switch", one, one_cpu))
        print("%-34s %8.2f s  (%.2f s per switch; CPU %.2f s, %.2f s per further switch)"
              % ("%d switches, forks %d" % (count, forks), many, per_switch, many_cpu,
                 (many_cpu - one_cpu) / max(count - 1, 1)))
        print("%-34s %8.2f" % ("time per switch: fleet / alone", per_switch / one))
        print("%-34s %8.2f  (ideal with %d forks: %d)" % ("fleet / one switch alone", many / one, forks,
                                                          -(-count // forks)))
        floor_one, floor_one_cpu = backup(workdir, switches[:1], 1, FLOOR)
        floor_many, floor_many_cpu = backup(workdir, switches, forks, FLOOR)
        print("floor: ansible.builtin.ping on the same fleet")
        print("%-34s %8.2f s  (CPU %.2f s)" % ("1 switch", floor_one, floor_one_cpu))
        print("%-34s %8.2f s  (CPU %.2f s, %.2f s per further switch)"
              % ("%d switches, forks %d" % (count, forks), floor_many, floor_many_cpu,
                 (floor_many_cpu - floor_one_cpu) / max(count - 1, 1)))
        print("%-34s %8.2f" % ("fleet / one switch alone", floor_many / floor_one))
        breakdown(workdir, switches[0])
    finally:
        for s in switches:
            s.stop()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
