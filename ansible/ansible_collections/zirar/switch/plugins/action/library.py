# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.zirar.switch.plugins.plugin_utils.inventory_connection import InventoryConnectionAction


class ActionModule(InventoryConnectionAction):
    """zirar.switch.library with the switch's address and login from the inventory."""
