#!/usr/bin/python
# Stand-in for ansible.windows.setup on a Wine prefix playing a Windows host:
# the facts by which a play tells a Windows host.
from ansible.module_utils.basic import AnsibleModule


def main():
    module = AnsibleModule(argument_spec=dict(gather_subset=dict(type="list", elements="str", default=["all"]),
                                              gather_timeout=dict(type="int", default=10),
                                              filter=dict(type="list", elements="str", default=[]),
                                              fact_path=dict(type="path")),
                           supports_check_mode=True)
    module.exit_json(ansible_facts=dict(ansible_os_family="Windows", ansible_system="Win32NT",
                                        ansible_distribution="Windows, played by a Wine prefix"))


if __name__ == "__main__":
    main()
