#!/usr/bin/python
# -*- coding: utf-8 -*-
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: info
short_description: Facts about a ZIRAR switch and its library slots, for inventory reports
description:
  - Logs in to the switch and downloads its library slots into a private scratch folder to count
    the rows of each table and read the library version. Nothing is sent to the switch.
  - An unreachable switch or a refused login fails the task with the message of C(zvctl).
version_added: "1.0.0"
author:
  - ZIRAR maintenance suite developers
extends_documentation_fragment:
  - zirar.switch.connection
  - zirar.switch.slots
"""

EXAMPLES = r"""
- name: Gather the switch facts
  zirar.switch.info:
    host: "{{ ansible_host }}"
    user: admin
  delegate_to: localhost
  register: facts

- name: Ports in slot A
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }}: {{ facts.switch.slots.A.rows['TP.csv'] }} ports, version {{ facts.switch.slots.A.version }}"
"""

RETURN = r"""
switch:
  description: What the switch holds.
  returned: always
  type: dict
  contains:
    reachable:
      description: The login succeeded (a task that could not log in fails instead).
      type: bool
    role:
      description: The role code of the login ("1000" .. "4000", "-" for a mode-04 login).
      type: str
    slots:
      description: Per slot letter, C(present), C(rows) (the rows per table id, e.g. C(TP.csv)) and C(version).
      type: dict
  sample: {"reachable": true, "role": "1000", "slots": {"A": {"present": true, "rows": {"TP.csv": 120}, "version": 7}}}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.zirar.switch.plugins.module_utils.zvctl import CONNECTION_ARGS, SLOTS, Zvctl


def main():
    arguments = dict(CONNECTION_ARGS)
    arguments.update(slots=dict(type="list", elements="str", choices=SLOTS, default=list(SLOTS)))
    module = AnsibleModule(argument_spec=arguments, supports_check_mode=True)
    z = Zvctl(module)
    role = z.login()
    slots = {}
    for slot in module.params["slots"]:
        archive = z.path("slot-%s.ipzip" % slot)
        rc, err = z.download(slot, archive, must=False)
        if rc != 0 and not Zvctl.slot_absent(err):
            z.fail("download of slot %s failed" % slot, rc, err)
        if rc != 0:
            slots[slot] = dict(present=False, rows={}, version=None)
            continue
        s = z.summary(archive)
        slots[slot] = dict(present=True, rows=s.get("rows", {}), version=s.get("version"))
    module.exit_json(changed=False, switch=dict(reachable=True, role=role, slots=slots))


if __name__ == "__main__":
    main()
