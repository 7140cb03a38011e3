# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The action of every zirar.switch module: the module runs on the controller, the switch is the
# inventory host, so the switch's address and login come from the host's inventory variables
# (ansible_host, ansible_port, ansible_user, ansible_password) wherever the task leaves them out.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible.plugins.action import ActionBase
from ansible_collections.zirar.switch.plugins.module_utils.zvctl import INVENTORY_VARIABLES


class InventoryConnectionAction(ActionBase):
    TRANSFERS_FILES = False
    _supports_check_mode = True

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        result = super(InventoryConnectionAction, self).run(tmp, task_vars)
        args = dict(self._task.args)
        # The host's own variables (inventory, host_vars, group_vars, set_fact): the connection
        # variables of the task itself describe the controller the module runs on, not the switch.
        name = task_vars.get("inventory_hostname")
        hostvars = task_vars.get("hostvars") or {}
        own = hostvars[name] if name in hostvars else {}
        for option, variable in INVENTORY_VARIABLES:
            if args.get(option) is None and variable in own:
                value = own[variable]
                if value is not None and value != "":
                    args[option] = value
        if args.get("host") is None:
            args["host"] = name
        result.update(self._execute_module(module_args=args, task_vars=task_vars))
        return result
