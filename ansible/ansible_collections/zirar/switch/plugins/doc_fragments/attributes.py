# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The attributes every zirar.switch module shares: its action plugin, its action group, where it runs.
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
attributes:
  action:
    description: Fills the connection options from the inventory variables of the host.
    support: full
  action_group:
    description: Part of the action group C(zirar.switch.all), for C(module_defaults).
    support: full
    membership:
      - zirar.switch.all
  platform:
    description: Runs on the controller and reaches the switch over TCP.
    support: full
    platforms: posix
"""
