#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: switch_info
short_description: Facts about a ZIRAR switch and its library slots, for inventory reports
description:
  - Logs in to the switch and downloads its library slots into the module's temporary folder to
    count the rows of each table and read the library version. Nothing is sent to the switch.
  - A switch that cannot be reached is reported as C(reachable=false) with the reason; the task
    does not fail for it. A refused login, or a switch that stops answering half-way, fails the task.
  - This module was called C(zirar.switch.info) before; that name still works and is deprecated.
version_added: "1.0.0"
author:
  - ZIRAR maintenance suite developers (@zirar)
extends_documentation_fragment:
  - zirar.switch.attributes
  - zirar.switch.connection
  - zirar.switch.slots
attributes:
  check_mode:
    description: Reads only; the same in check mode.
    support: full
  diff_mode:
    description: Reads only; no diff.
    support: none
"""

EXAMPLES = r"""
- name: Gather the switch facts (address, port, user and password from the inventory)
  zirar.switch.switch_info:
  register: facts

- name: Ports in slot A
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }}: {{ facts.switch.slots.A.rows['TP.csv'] }} ports, version {{ facts.switch.slots.A.version }}"
  when: facts.switch.reachable
"""

RETURN = r"""
switch:
  description: What the switch holds.
  returned: always
  type: dict
  contains:
    reachable:
      description: Whether the switch's maintenance service answered.
      type: bool
    reason:
      description: Why the switch could not be reached (only when C(reachable) is false).
      type: str
    role:
      description: The role code of the login ("1000" .. "4000", "-" for a mode-04 login).
      type: str
    slots:
      description:
        - Per slot letter, C(present), C(rows) (the rows per table id, e.g. C(TP.csv)) and C(version).
        - Empty when the switch could not be reached.
      type: dict
  sample: {"reachable": true, "role": "1000", "slots": {"A": {"present": true, "rows": {"TP.csv": 120}, "version": 7}}}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.zirar.switch.plugins.module_utils.zvctl import (
    CONNECTION_OPTIONS,
    SLOTS_OPTION,
    Zvctl,
    argument_spec,
)


def main():
    module = AnsibleModule(argument_spec=argument_spec(CONNECTION_OPTIONS, SLOTS_OPTION), supports_check_mode=True)
    z = Zvctl(module)
    login = z.login()
    if not login.ok:
        failure = login.failure()
        if failure.unreachable:
            module.exit_json(changed=False, switch=dict(reachable=False, reason=failure.text(), role=None, slots={}),
                             zvctl=failure.fields())
        z.fail("login to %s failed" % z.where, failure)
    slots = {}
    for slot in module.params["slots"]:
        archive = z.path("slot-%s.ipzip" % slot)
        run = z.download(slot, archive)
        failure = run.failure()
        if failure and failure.slot_absent:
            slots[slot] = dict(present=False, rows={}, version=None)
            continue
        if failure:
            z.fail("download of slot %s from %s failed" % (slot, z.where), failure)
        s = z.summary(archive)
        slots[slot] = dict(present=True, rows=s.get("rows", {}), version=s.get("version"))
    module.exit_json(changed=False, switch=dict(reachable=True, role=login.result.get("text", "") if login.result else "",
                                                slots=slots))


if __name__ == "__main__":
    main()
